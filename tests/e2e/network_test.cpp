// Two real games on the loopback, each under its own X server and driven with real input: one hosts
// with --host, one joins with --join; both mark themselves ready in the lobby, the host starts, each
// orders its own unit, the guest says something in the chat, and for three minutes of play every turn both ran has the same state hash. Then
// the guest is killed and the host names it and plays on.
#include <signal.h>
#include <unistd.h>

#include <map>

#include "tests/e2e/e2e_fixture.h"

namespace {

constexpr int playTurns = 1800; // three minutes of game time, a turn being 100 ms

ReportTest inLobby(const std::string& title) { return inMenu(title); }

bool noteIs(const FrameReport& r, const std::string& note) { return r.text("note") == note; }

struct Player {
    XServer server;
    pid_t game = -1;
    unsigned long window = 0;
};

class NetworkMatch : public testing::Test {
  protected:
    Player host, guest;
    uint16_t port = (uint16_t)(40000 + getpid() % 20000);

    void SetUp() override {
        ASSERT_TRUE(startXServer(host.server));
        ASSERT_TRUE(startXServer(guest.server));
    }
    void TearDown() override {
        for (Player* p : {&host, &guest}) {
            if (p->game > 0 && isRunning(p->game)) {
                kill(p->game, SIGKILL);
                waitForExit(p->game, 5000);
            }
            stopXServer(p->server);
        }
    }
    FrameReport await(Player& p, const ReportTest& done, const std::string& what, int timeoutMs = gameWaitMs) {
        FrameReport r = waitForReport(p.server, done, timeoutMs);
        EXPECT_GT(r.frame, 0) << what << "; last report: " << latestReport(p.server).line;
        if (r.frame) p.window = r.window;
        return r;
    }
    void start(Player& p, const std::vector<std::string>& arguments, const std::string& lobbyTitle,
               const std::vector<std::string>& environment = {}) {
        std::vector<std::string> argv{gameExecutable()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        p.game = startCommand(p.server, argv, environment, GAME_ART_DIR,
                              std::string(TEST_OUTPUT_DIR) + "/network-" + arguments[0].substr(2) + ".log");
        ASSERT_GT(p.game, 0);
        p.window = findWindow(p.server, "~NameHere~", gameWaitMs);
        ASSERT_NE(p.window, 0u);
        xdotool(p.server, "mousemove 400 300");
        await(p, inLobby(lobbyTitle), "the lobby " + lobbyTitle);
    }
    // Both games into the lobby, both ready, the host starts; the host's first game frame.
    FrameReport startMatch(const std::vector<std::string>& guestEnvironment = {}) {
        const std::string portText = std::to_string(port);
        start(host, {"--host", portText}, "Lobby:_port_" + portText);
        start(guest, {"--join", "127.0.0.1:" + portText}, "Lobby", guestEnvironment);
        await(host, [](const FrameReport& r) { return noteIs(r, "Guest_joined"); }, "the host seeing the guest join");
        xdotool(guest.server, "key Return"); // "Ready", framed as the lobby opens
        await(host, [](const FrameReport& r) { return r.text("items").find("Guest_(red)_ready") != std::string::npos; },
              "the host seeing the guest ready");
        xdotool(host.server, "key Return");
        await(host, [](const FrameReport& r) { return r.text("items").find("Host_(blue)_ready") != std::string::npos; },
              "the host ready");
        xdotool(host.server, "key Down Return"); // "Start", under "Not ready"
        const FrameReport first = await(host, inGame, "the host's first game frame");
        await(guest, inGame, "the guest's first game frame");
        return first;
    }

    // Selects the player's own units (Ctrl+A) and sends them to a window pixel with a right click.
    void order(Player& p, int x, int y) {
        xdotool(p.server, "key ctrl+a");
        xdotool(p.server, "mousemove --window " + std::to_string(p.window) + " " + std::to_string(x) + " " +
                              std::to_string(y));
        await(p, mouseAt(x, y), "the pointer where the order goes");
        xdotool(p.server, "click 3");
    }
};

TEST_F(NetworkMatch, TwoGamesAgreeOnEveryTurnAndTheHostPlaysOnWhenTheGuestIsGone) {
    const FrameReport first = startMatch();

    order(host, 520, 420);
    order(guest, 300, 380);
    await(host, [](const FrameReport& r) { return r.text("moving") != "-"; }, "a unit walking at the host");

    // Chat: Return opens the line, Return sends it; the other player reads it with the sender's name.
    xdotool(guest.server, "key Return");
    await(guest, [](const FrameReport& r) { return r.text("netline").find("Say:_|") != std::string::npos; },
          "the guest's chat line open");
    xdotool(guest.server, "type --delay 30 'gg wp'");
    xdotool(guest.server, "key Return");
    await(host, [](const FrameReport& r) { return r.text("netline").find("Guest:_gg_wp") != std::string::npos; },
          "the guest's chat line at the host");

    // Every turn's hashes are compared by the host as the match goes; the tests also compare what the
    // two windows report, turn by turn, wherever both reported the same turn.
    std::map<int, std::string> seen[2];
    Player* players[2] = {&host, &guest};
    int desync[2] = {-1, -1};
    auto done = [&](int k) { return !seen[k].empty() && seen[k].rbegin()->first >= playTurns; };
    // Each wait takes every report of one window in turn until it shows ten more turns (or the last),
    // then the other window's: every report is seen, and no wait is a guess.
    const long long until = steadyMs() + 300000;
    for (int k = 0; !(done(0) && done(1)) && steadyMs() < until; k = 1 - k) {
        const int next = std::min((seen[k].empty() ? -1 : seen[k].rbegin()->first) + 10, playTurns);
        waitForReport(
            players[k]->server,
            [&](const FrameReport& r) {
                if (r.text("screen") != "game") return false;
                seen[k][(int)r.number("turn")] = r.text("turnhash");
                desync[k] = (int)r.number("desync");
                return desync[k] != -1 || r.number("turn") >= next;
            },
            30000);
        ASSERT_EQ(desync[k], -1) << latestReport(players[k]->server).line;
    }
    // Each player's order moved its own unit, at both machines.
    for (Player* p : players) {
        const FrameReport r = latestReport(p->server);
        EXPECT_NE(unitCell(r, 1), unitCell(first, 1)) << r.line;
        EXPECT_NE(unitCell(r, 2), unitCell(first, 2)) << r.line;
    }
    ASSERT_GE(seen[0].rbegin()->first, playTurns);
    ASSERT_GE(seen[1].rbegin()->first, playTurns);
    int compared = 0;
    for (const auto& [turn, hash] : seen[0]) {
        const auto other = seen[1].find(turn);
        if (other == seen[1].end() || turn < 0) continue;
        EXPECT_EQ(hash, other->second) << "turn " << turn;
        ++compared;
    }
    EXPECT_GT(compared, 10) << "too few turns reported by both windows to compare";

    kill(guest.game, SIGKILL);
    waitForExit(guest.game, 5000);
    guest.game = -1;
    const FrameReport after = await(host, [](const FrameReport& r) { return r.text("netline").find("Guest_left") != std::string::npos; },
                                    "the host naming the guest that left", 30000);
    const int turnThen = (int)after.number("turn");
    await(host, [&](const FrameReport& r) { return r.number("turn") >= turnThen + 20; }, "the host playing on");

    // The match's replay, kept when the host quits, plays the same without a window.
    ASSERT_TRUE(sendCloseRequest(host.server, host.window));
    EXPECT_EQ(waitForExit(host.game, gameWaitMs), 0);
    host.game = -1;
    const std::string replays = host.server.filesFolder + "/data/namehere/replays";
    const std::string verify = std::string(gameExecutable()) + " --verify-replay \"$(ls -t " + replays +
                               "/*.replay | head -1)\" >/dev/null 2>&1";
    EXPECT_EQ(system(verify.c_str()), 0) << verify;
}

// The guest's simulation is made to differ after tick 100 (a switch only the test probe reads): both
// games stop on that very turn, say so naming the tick, and leave their reports in the data folders.
TEST_F(NetworkMatch, ADesyncStopsBothGamesOnItsTurnAndLeavesTheirReports) {
    startMatch({"NAMEHERE_TEST_PERTURB_TICK=100"});
    for (Player* p : {&host, &guest}) {
        const FrameReport r = await(*p, [](const FrameReport& f) { return f.number("desync") >= 0; }, "the desync");
        EXPECT_EQ(r.number("desync"), 49) << "ticks 99 and 100 are turn 49: " << r.line;
        await(*p, [](const FrameReport& f) { return f.text("netline").find("the_games_differ_after_tick_100") == 0; },
              "the desync told");
        // The report's path is on the line; the file is in the game's data folder.
        const std::string folder = p->server.filesFolder + "/data/namehere";
        EXPECT_EQ(system(("ls " + folder + "/desync-seat*.txt >/dev/null 2>&1").c_str()), 0) << folder;
    }
}

// The same lobby reached through the main menu's "Multiplayer": Host with a port typed into its field,
// Join with the address; a bad port is said under the field and asked again.
TEST_F(NetworkMatch, TheMultiplayerMenuHostsAndJoinsALobby) {
    const std::string portText = std::to_string(port);
    for (Player* p : {&host, &guest}) {
        p->game = startGame(p->server);
        ASSERT_GT(p->game, 0);
        p->window = findWindow(p->server, "~NameHere~", gameWaitMs);
        xdotool(p->server, "mousemove 400 300");
        await(*p, inMenu("~NameHere~"), "the main menu");
        xdotool(p->server, "key Down Down Return"); // "Multiplayer"
        await(*p, inMenu("Multiplayer"), "the multiplayer menu");
    }
    xdotool(host.server, "key Return"); // "Host"
    await(host, [](const FrameReport& r) { return inMenu("Host")(r) && r.text("items").find("Port:_47150|") == 0; },
          "the port field, 47150 at first");
    xdotool(host.server, "key BackSpace BackSpace BackSpace BackSpace BackSpace");
    xdotool(host.server, "type 99999");
    xdotool(host.server, "key Return");
    await(host, [](const FrameReport& r) { return inMenu("Host")(r) && r.text("note") == "not_a_port:_99999"; },
          "the bad port refused");
    xdotool(host.server, "key BackSpace BackSpace BackSpace BackSpace BackSpace");
    xdotool(host.server, "type " + portText);
    xdotool(host.server, "key Return");
    await(host, inLobby("Lobby:_port_" + portText), "the host's lobby");

    xdotool(guest.server, "key Down Return"); // "Join"
    await(guest, inMenu("Join"), "the address field");
    xdotool(guest.server, "type 127.0.0.1:" + portText);
    xdotool(guest.server, "key Return");
    await(guest, inLobby("Lobby"), "the guest's lobby");
    await(host, [](const FrameReport& r) { return noteIs(r, "Guest_joined"); }, "the host seeing the guest join");
}

} // namespace
