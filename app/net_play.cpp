// app/net_play.cpp — the lobby screen, the network's turns in the frame loop, and the desync report.
#include "app/net_play.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/ending_guard.h"
#include "app/game_state.h"
#include "app/main_loop.h"
#include "app/menu_loop.h"
#include "app/save_game.h"
#include "app/shell_input.h"
#include "app/test_probe.h"
#include "saves/file_store.h"
#include "sim/state_hash.h"
#include "ui/input_event.h"
#include "version.h"

namespace {

constexpr int32_t lobbyPumpMs = 10; // the lobby hears the network as often as it reads keys

const char* const sideNames[] = {"blue", "red"};

// ---------------------------------------------------------------------------------------------------
// The lobby
// ---------------------------------------------------------------------------------------------------

// Title, a line per seat, then Ready (or Not ready), Start for the host, and Leave, which Escape chooses.
MenuList lobbyList(const NetSession& s) {
    // Entry 0 is the title, and absent seats and conditional buttons leave no gap, so an item's
    // number shifts as players come and go. That is why chooseInLobby and itemLabelled go by
    // label; a player's line always has its side in brackets after the name, so it cannot equal a
    // button's label.
    MenuList list;
    list.entries.push_back(s.hosting ? "Lobby: port " + std::to_string(linkPort(s.link)) : "Lobby");
    for (int32_t seat = 0; seat < maxSeats; ++seat) {
        const SessionSeat& p = s.seats[seat];
        if (!p.present) continue;
        list.entries.push_back(p.name + " (" + sideNames[p.side % 2] + ")" + (p.ready ? " ready" : ""));
    }
    if (s.phase == SessionPhase::Joining) list.entries.push_back("Joining...");
    list.entries.push_back(s.seats[s.localSeat].ready ? "Not ready" : "Ready");
    if (s.hosting) list.entries.push_back("Start");
    list.entries.push_back("Leave");
    list.note = s.notices.empty() ? "" : s.notices.back();
    list.escapeChooses = 1;
    return list;
}

// The item with that label, else `fallback`.
int32_t itemLabelled(const MenuList& list, const std::string& label, int32_t fallback) {
    // Starts at 1 because entry 0 is the title, which cannot be framed.
    for (size_t i = 1; i < list.entries.size(); ++i)
        if (list.entries[i] == label) return (int32_t)i;
    return fallback;
}

// What a chosen item does; true when the lobby is done (the match started or the player left).
bool chooseInLobby(Game& game, const MenuList& list, int32_t item) {
    NetSession& s = game.netPlay.session;
    const std::string& label = list.entries[(size_t)item];
    if (label == "Leave") {
        leaveSession(s);
        return true;
    }
    if (label == "Ready" || label == "Not ready") setReady(s, label == "Ready");
    // A refused start only adds a notice; the lobby stays open, and runLobby's next pass shows the
    // notice as the list's note.
    if (label == "Start" && !startSessionMatch(s)) s.notices.push_back("Every player must be ready to start");
    return s.phase == SessionPhase::Playing;
}

// The session's new notices, each shown for netLineShownMs from now.
void takeNotices(NetPlay& net, int32_t viewMs) {
    // noticesSeen is an index into the session's notices, so it holds only while that list is
    // appended to. With seven new notices and room for five lines, all seven are pushed and the
    // first two erased from the front.
    const std::vector<std::string>& notices = net.session.notices;
    for (; net.noticesSeen < notices.size(); ++net.noticesSeen) net.lines.push_back({notices[net.noticesSeen], viewMs});
    while (net.lines.size() > netLinesShown) net.lines.erase(net.lines.begin());
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool openNetPlay(Game& game, const NetRequest& request, std::string& why) {
    const SessionIdentity me{request.role == NetRole::Host ? "Host" : "Guest", NAMEHERE_VERSION,
                             worldIdentityOf(game).checksum};
    NetPlay& net = game.netPlay;
    // Everything left from an earlier match goes here, including noticesSeen, the chat and the
    // desync report, before the session is opened into the fresh record.
    net = NetPlay{};
    const bool opened = request.role == NetRole::Host ? hostSession(net.session, me, request.port, nullptr, why)
                                                      : joinSession(net.session, me, request.address, request.port, why);
    net.active = opened ? -1 : 0;
    const char* perturb = probeOn() ? std::getenv("NAMEHERE_TEST_PERTURB_TICK") : nullptr;
    if (perturb) net.perturbAtTick = std::atoi(perturb);
    return opened;
}

// The menu's own loop, with the network heard between inputs: the list is made again whenever the
// lobby changes, keeping the framed item where it can.
bool runLobby(Game& game) {
    // The phase can change in two places: in pumpSession, by what the network brings, and in
    // chooseInLobby, by the player's own choice. Both are followed by a check for Playing, so the
    // lobby closes on either.
    NetSession& s = game.netPlay.session;
    MenuList list = lobbyList(s);
    MenuState menu = openMenu(list, itemLabelled(list, "Ready", 1), game.settings.screenWidth,
                              game.settings.screenHeight, game.input.mouseX, game.input.mouseY);
    bool due = true;
    while (!programEnding(game.run) && s.phase != SessionPhase::Ended) {
        // The loop has no SDL_Delay of its own, unlike the other menu screens; this is the only
        // call given a time to spend.
        pumpSession(s, lobbyPumpMs, nullptr);
        if (s.phase == SessionPhase::Playing) return true;
        MenuList next = lobbyList(s);
        // Compared by content, so an unchanged lobby keeps its menu state and is not drawn again
        // each pass.
        if (next.entries != list.entries || next.note != list.note) {
            // The framed item stays framed where it still is; a toggled Ready frames its new label.
            std::string framed = list.entries[(size_t)menu.current];
            if (framed == "Ready" || framed == "Not ready") framed = s.seats[s.localSeat].ready ? "Not ready" : "Ready";
            list = next;
            // Opened afresh since the number of entries may have changed; a framed line that is
            // gone, such as that of a player who left, falls back to item 1.
            menu = openMenu(list, itemLabelled(list, framed, 1), game.settings.screenWidth, game.settings.screenHeight,
                            game.input.mouseX, game.input.mouseY);
            due = true;
        }
        due = showMenuIfDue(game, menu, due);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            const InputEvent in = translateEvent(event);
            if (applyShellInput(game, in) != WindowChange::None) relayOutMenu(menu, game.settings.screenWidth, game.settings.screenHeight);
            if (in.kind == InputKind::Exposed) due = true;
            const int32_t framed = menu.current, hovered = menu.hovered;
            const MenuOutcome outcome = menuApplyInputHeard(menu, in);
            // The item number is looked up in the same list the menu was opened with. A change
            // made by the choice reaches the list only on the next outer pass, so further events
            // in this batch still match their labels.
            if (outcome.action == MenuAction::Choose && chooseInLobby(game, list, outcome.item))
                return s.phase == SessionPhase::Playing;
            if (menu.current != framed || menu.hovered != hovered) due = true;
        }
    }
    return false;
}

// Unit seat + 1 takes its seat's side, so seat 0 has unit 1. An empty seat's unit gets seat %
// sideCount, which depends on nothing local, so that seats agreeing on who is present set up the
// same roster. A roster shorter than maxSeats ends the loop early.
void setUpNetMatch(Game& game) {
    NetSession& s = game.netPlay.session;
    UnitRoster& roster = game.sim.roster;
    for (int32_t seat = 0; seat < maxSeats && seat + 1 <= roster.last; ++seat)
        roster.slots[seat + 1].side = s.seats[seat].present ? s.seats[seat].side : seat % sideCount;
    game.localSide = s.seats[s.localSeat].side;
}

// A desync's report: the last turns' commands and this seat's units, for comparing seat by seat.
static void writeDesyncReport(Game& game) {
    NetPlay& net = game.netPlay;
    // Set before anything can fail, so runNetTurns tries the report once and not on every frame
    // after the desync.
    net.reportWritten = -1;
    const std::string& saves = game.files.savesFolder;
    const size_t slash = saves.rfind('/');
    // The report goes beside the saves folder: "data/saves" is cut at its last slash to give
    // "data". Without a parent to cut to, reportPath stays empty and the status text shows the end
    // reason alone.
    if (saves.empty() || slash == std::string::npos) return;
    std::string text = "desync after turn " + std::to_string(net.session.desyncTurn) + ", seat " +
                       std::to_string(net.session.localSeat) + ", tick " + std::to_string(game.sim.tick) +
                       ", state hash " + std::to_string(stateHash(game.sim)) + "\n";
    for (const RanTurn& t : net.session.lockstep.history)
        for (const SimCommand& c : t.commands)
            text += "turn " + std::to_string(t.turn) + " tick " + std::to_string(c.tick) + " side " +
                    std::to_string(c.side) + " kind " + std::to_string((int)c.kind) + " target " +
                    std::to_string(c.target.x) + " " + std::to_string(c.target.y) + " " + std::to_string(c.target.z) +
                    " units " + std::to_string(c.units.size()) + "\n";
    for (int32_t i = 1; i <= game.sim.roster.last; ++i) {
        const Unit& u = game.sim.roster.slots[i];
        text += "unit " + std::to_string(i) + " side " + std::to_string(u.side) + " at " + std::to_string(u.position.x) +
                " " + std::to_string(u.position.y) + " " + std::to_string(u.position.z) + " path " +
                std::to_string(u.waypointIndex) + "/" + std::to_string(u.pathLast) + "\n";
    }
    // The seat number keeps the reports of two seats on one machine apart, even when both write in
    // the same second.
    net.reportPath = saves.substr(0, slash) + "/desync-seat" + std::to_string(net.session.localSeat) + "-" +
                     std::to_string((long long)std::time(nullptr)) + ".txt";
    std::string why;
    // On failure reportPath carries the reason instead of a path, and netPlayStatusText shows it
    // in the same place.
    if (!writeFileAtomically(net.reportPath, (const uint8_t*)text.data(), text.size(), why)) net.reportPath = why;
}

// A turn is two ticks, the commands in its first. While the next turn is due and not in, game time
// holds: the clock's base moves with the wait, as when paused, so the game never races to catch up.
void runNetTurns(Game& game) {
    NetPlay& net = game.netPlay;
    NetSession& s = net.session;
    // Sending comes first so that this seat's commands are on their way before it waits for the
    // others. The pause is read after the pump, which may have just brought it.
    sendOwedTurns(s);
    pumpSession(s, 0, &game.sim.roster);
    takeNotices(net, game.clock.viewMs);
    clockSetPaused(game.clock, s.pausedBy >= 0);
    const int32_t turnMs = lockstepTurnTicks * tickMs;
    // Several turns may run in one frame when time has moved on and their commands are in; the
    // loop stops at the first turn that is not due or not ready.
    while (gameMsBetween(game.sim.timeMs, game.clock.nowMs) >= turnMs && sessionTurnReady(s)) {
        // Kept before takeTurn so that the hash below is reported under the number of the turn
        // just run.
        const int32_t turn = s.lockstep.nextTurn;
        game.commands = takeTurn(s.lockstep);
        for (int32_t k = 0; k < lockstepTurnTicks; ++k) runNextTick(game);
        // Compared with >= because ticks are seen here only at the end of a turn: a wanted tick of
        // 5 is met when the count goes from 4 to 6. It must come before the hash is taken, and is
        // then switched off so that it happens once.
        if (net.perturbAtTick >= 0 && game.sim.tick >= net.perturbAtTick && game.sim.roster.last >= 1) {
            game.sim.roster.slots[1].health -= 1; // a fault of this seat alone, which the hashes must show
            net.perturbAtTick = -1;
        }
        net.lastTurn = turn;
        net.lastHash = stateHash(game.sim);
        reportTurnHash(s, turn, net.lastHash);
        sendOwedTurns(s);
        net.awaiting = 0;
    }
    // Still due after the loop means that the turn was not ready.
    const bool due = gameMsBetween(game.sim.timeMs, game.clock.nowMs) >= turnMs;
    // The start of the wait is stamped once, not each frame. It is in view time because game time
    // is held during the wait and could not measure it.
    if (due && !net.awaiting) {
        net.awaiting = -1;
        net.awaitedSinceViewMs = game.clock.viewMs;
    }
    // Held at exactly one turn past the simulation, the turn still counts as due next frame and
    // runs as soon as its commands are in.
    if (due) holdGameTimeAt(game.clock, gameMsAfter(game.sim.timeMs, turnMs));
    if (s.phase == SessionPhase::Ended && s.desyncTurn >= 0 && !net.reportWritten) writeDesyncReport(game);
    // Comes after the hold above and overrides it: with the clock at the simulation's own time, no
    // further turn falls due.
    if (s.phase == SessionPhase::Ended) holdGameTimeAt(game.clock, game.sim.timeMs);
}

// The host's offer to drop the awaited seats stands once the turn is dropOfferedAfterMs late.
static bool dropOffered(const Game& game) {
    const NetPlay& net = game.netPlay;
    return net.session.hosting && net.awaiting &&
           gameMsBetween(net.awaitedSinceViewMs, game.clock.viewMs) >= dropOfferedAfterMs;
}

bool applyChatInput(Game& game, const InputEvent& in) {
    NetPlay& net = game.netPlay;
    // While the chat is open it also takes key releases, so the game does not see the end of a
    // press it never saw begin. Mouse input passes through.
    if (!net.active || in.kind != InputKind::KeyDown) return net.active && net.chatOpen && in.kind == InputKind::KeyUp;
    const bool offered = dropOffered(game);
    // Delete drops seats only while the chat is closed, since an open line takes it as an editing
    // key. The "20 seconds" in the message repeats dropOfferedAfterMs and has to change with it.
    if (!net.chatOpen && offered && in.key == SDLK_DELETE) {
        dropAwaitedSeats(net.session, "no turns for 20 seconds");
        return true;
    }
    if (!net.chatOpen) {
        // Return with a modifier held is left to the game's other bindings.
        if ((in.key != SDLK_RETURN && in.key != SDLK_KP_ENTER) || !noModifierHeld(in.modifiers)) return false;
        net.chatOpen = -1;
        net.chat = TextField{};
        net.chat.limit = maxChatBytes;
        return true;
    }
    const TextFieldOutcome outcome = applyTextKey(net.chat, in.key, in.modifiers);
    // Return on an empty line closes the chat without sending.
    if (outcome == TextFieldOutcome::Enter && !net.chat.text.empty()) sendChat(net.session, net.chat.text);
    if (outcome == TextFieldOutcome::Enter || outcome == TextFieldOutcome::Cancel) net.chatOpen = 0;
    takeNotices(net, game.clock.viewMs);
    return true;
}

// The gameStarted test keeps turns from running while the session is active but no game is set up
// yet, as in the lobby.
void keepNetMatchGoing(Game& game) {
    if (!game.netPlay.active || !game.run.gameStarted) return;
    clockTick(game.clock, 0);
    runNetTurns(game);
}

std::string netPlayStatusText(const Game& game) {
    const NetPlay& net = game.netPlay;
    const NetSession& s = net.session;
    if (!net.active) return "";
    // Once the session has ended, its reason replaces everything else, chat and waiting line
    // included.
    if (s.phase == SessionPhase::Ended)
        return s.endReason + (net.reportPath.empty() ? "" : " (report: " + net.reportPath + ")");
    std::string line;
    if (net.awaiting && gameMsBetween(net.awaitedSinceViewMs, game.clock.viewMs) >= waitShownAfterMs) {
        const uint32_t awaited = seatsAwaited(s.lockstep);
        // One bit per seat: an awaited value of 5, binary 101, names seats 0 and 2, as "Waiting
        // for A, B".
        for (int32_t seat = 0; seat < maxSeats; ++seat)
            if (awaited >> seat & 1) line += (line.empty() ? "Waiting for " : ", ") + s.seats[seat].name;
        if (dropOffered(game)) line += " (Delete drops them)";
    }
    // Old lines are skipped here, not erased; takeNotices removes them only when newer ones push
    // them out.
    for (const NetLine& l : net.lines)
        if (gameMsBetween(l.shownAtViewMs, game.clock.viewMs) < netLineShownMs)
            line += (line.empty() ? "" : "\r\n") + l.text;
    if (net.chatOpen) line += (line.empty() ? "Say: " : "\r\nSay: ") + textWithCursor(net.chat);
    return line;
}

// Clearing active makes a second call do nothing, so the goodbye is sent once. The link is checked
// first because a session may have none left to speak through. localSide goes back to playerSide
// so that a game played alone afterwards commands the usual side.
void endNetPlay(Game& game) {
    if (!game.netPlay.active) return;
    if (game.netPlay.session.link.host) leaveSession(game.netPlay.session);
    game.netPlay.active = 0;
    game.localSide = playerSide;
}
