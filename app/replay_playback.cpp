// app/replay_playback.cpp — playing a replay back in the game's view, and the Replays list of "Load".
#include "app/replay_playback.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "app/bound_keys.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/main_loop.h"
#include "app/menu_loop.h"
#include "app/orders.h"
#include "app/replay_recording.h"
#include "app/replay_verify.h"
#include "saves/file_store.h"
#include "saves/save_slots.h"
#include "sim/state_hash.h"

// ---------------------------------------------------------------------------------------------------
// Playing
// ---------------------------------------------------------------------------------------------------

bool startReplayPlayback(Game& game, std::string& message) {
    // The choice is used up before anything can fail, so a refused replay is not started again by
    // a later set-up. The active flag is set only after both checks below pass.
    ReplayPlayback& p = game.playback;
    p.chosen = 0;
    const Replay& r = p.replay;
    if (!takeInReplayStart(game, r, message)) {
        message = "cannot play the replay: " + message;
        return false;
    }
    // The playback hands out a command only when its tick is exactly the one about to run. From a
    // start beyond the first command's tick, that command would never match and would hold back
    // all those after it.
    if (game.sim.tick != r.startTick) {
        message = "cannot play the replay: its start is not at its tick";
        return false;
    }
    // With an empty recording, recordReplayTick returns at once and writeMatchReplay has nothing
    // to write.
    game.replay = ReplayRecording{}; // a playback is no match of its own
    p.active = -1;
    p.nextCommand = p.nextCheckpoint = 0;
    p.speedShift = 0;
    p.paused = 0;
    p.differsAt = stateHash(game.sim) == r.startHash ? 0 : r.startTick;
    return true;
}

// The base moves with the change, so the next frame's reading of the counter goes on from here.
void pacePlaybackClock(FrameClock& clock, const ReplayPlayback& playback) {
    if (clock.paused) return; // the Pause key holds game time still at every speed
    // At speedShift 2 a 16 ms frame becomes 64, so extra is 48: nowMs gains 48 and baseTicks loses
    // 48. While paused the same frame becomes 0 and extra is -16, which takes nowMs back to where
    // the frame began.
    const int32_t wanted = playback.paused ? 0 : clock.frameDeltaMs << playback.speedShift;
    const int32_t extra = wanted - clock.frameDeltaMs;
    clock.nowMs = gameMsAfter(clock.nowMs, extra);
    // Unsigned arithmetic lets the base wrap round, where a signed overflow would be undefined.
    clock.baseTicks = (int32_t)((uint32_t)clock.baseTicks - (uint32_t)extra);
    clock.frameDeltaMs = wanted;
}

// The queue is replaced, not added to: whatever else was queued never reaches a tick of the replay.
void runPlaybackTicks(Game& game) {
    ReplayPlayback& p = game.playback;
    const Replay& r = p.replay;
    while (game.sim.tick < r.endTick && simTickDue(game.sim, game.clock.nowMs)) {
        // Commands and checkpoints carry the number of the tick that ran them, which is one past
        // the tick the game stands at here.
        const int32_t tick = game.sim.tick + 1;
        game.commands.clear();
        // Takes all commands of this tick in their recorded order. The cursor only moves forward,
        // so the list has to be in ascending tick order.
        for (; p.nextCommand < r.commands.size() && r.commands[p.nextCommand].ranAt == tick; p.nextCommand++)
            game.commands.push_back(r.commands[p.nextCommand].command);
        runNextTick(game);
        game.commands.clear();
        // The state is hashed only on a checkpoint's tick. The increment sits inside the test, so
        // a checkpoint is passed whether it matched or not, and differsAt keeps the first
        // difference: with mismatches at 100 and 200 it stays 100.
        if (p.nextCheckpoint < r.checkpoints.size() && r.checkpoints[p.nextCheckpoint].tick == tick &&
            r.checkpoints[p.nextCheckpoint++].hash != stateHash(game.sim) && !p.differsAt)
            p.differsAt = tick;
    }
}

static bool playbackKey(ReplayPlayback& p, int32_t key) {
    if (key == SDLK_SPACE) {
        p.paused = p.paused ? 0 : -1;
    } else if (key >= SDLK_1 && key <= SDLK_4) {
        // The digit symbols are consecutive, so key 3 gives shift 2, which is 4x. A pause stays in
        // force when the speed changes.
        p.speedShift = key - SDLK_1;
    } else if (key == SDLK_PLUS || key == SDLK_EQUALS || key == SDLK_KP_PLUS) {
        p.speedShift = std::min(p.speedShift + 1, maxPlaybackSpeedShift);
    } else if (key == SDLK_MINUS || key == SDLK_KP_MINUS) {
        p.speedShift = std::max(p.speedShift - 1, 0);
    } else {
        return false;
    }
    return true;
}

// The middle drag and the wheel move the view; the other buttons would select or order.
bool applyPlaybackInput(Game& game, const InputEvent& in) {
    ReplayPlayback& p = game.playback;
    if (!p.active) return false;
    switch (in.kind) {
    case InputKind::KeyDown:
        // The playback's own keys come before the player's bindings, so an action bound to Space
        // or to 1 is out of reach until the playback is over.
        if (playbackKey(p, in.key)) return true;
        switch (actionOfPress(game.settings.keys, in.key, in.modifiers)) {
        case QuickSave: // a replay's state is not the player's game
        case QuickLoad: // nor is a load a replay's
            return true;
        default:
            return false;
        }
    case InputKind::ButtonDown:
        if (in.button != 1 && in.button != 3) onMouseButtonDown(game, in.button);
        return true;
    case InputKind::ButtonUp:
        // The middle button's release has to get through, since it ends the pan drag its press
        // began.
        if (in.button != 1 && in.button != 3) onMouseButtonUp(game, in.button);
        return true;
    default:
        return false;
    }
}

std::string playbackStatusText(const Game& game) {
    const ReplayPlayback& p = game.playback;
    if (!p.active) return "";
    // The end outranks a pause, and a pause hides the speed. At shift 2 with a difference the text
    // reads "Replay 4x (differs at tick 1200)".
    std::string text = game.sim.tick >= p.replay.endTick ? "Replay ended"
                       : p.paused                         ? "Replay paused"
                                                          : "Replay " + std::to_string(1 << p.speedShift) + "x";
    if (p.differsAt) text += " (differs at tick " + std::to_string(p.differsAt) + ")";
    return text;
}

// ---------------------------------------------------------------------------------------------------
// The Replays list
// ---------------------------------------------------------------------------------------------------

namespace {

// One row of the list. A file that cannot be read keeps its row, with a label saying so.
struct ReplayListing {
    std::string path;
    std::string label;
    bool readable;
};

// "2027-01-03 08:15:56  0:42" from the name's UTC date and the replay's ticks.
ReplayListing listingOf(const std::string& folder, const std::string& name) {
    // Characters 7 to 14 of the name hold the date (20270103), 15 is skipped and 16 to 21 hold the
    // time (081556). The name must have at least 22 characters, which replayListings checks;
    // substr throws when it starts past the end.
    ReplayListing l{folder + "/" + name, name.substr(7, 4) + "-" + name.substr(11, 2) + "-" + name.substr(13, 2) +
                                             " " + name.substr(16, 2) + ":" + name.substr(18, 2) + ":" +
                                             name.substr(20, 2),
                    false};
    std::vector<uint8_t> bytes;
    bool missing = false;
    std::string message;
    Replay r;
    // The length is known only from the decoded replay, so each file is read whole. The reason for
    // a failure is dropped here; choosing the row reads the file again and reports it.
    l.readable = readFileBounded(l.path, maxReplayBytes, bytes, missing, message) &&
                 decodeReplay(bytes.data(), bytes.size(), r, message);
    l.label += l.readable ? "  " + gameTimeText((r.endTick - r.startTick) * tickMs) : " (cannot be read)";
    return l;
}

std::vector<ReplayListing> replayListings(const std::string& folder) {
    std::vector<std::string> names = folder.empty() ? std::vector<std::string>{} : listReplayNames(folder);
    // Reversing gives this order only because listReplayNames returns the oldest name first.
    std::reverse(names.begin(), names.end()); // newest first
    std::vector<ReplayListing> listings;
    for (const std::string& name : names)
        if (name.size() >= 22) listings.push_back(listingOf(folder, name));
    return listings;
}

bool readChosenReplay(const ReplayListing& listing, Replay& replay, std::string& message) {
    std::vector<uint8_t> bytes;
    bool missing = false;
    if (!readFileBounded(listing.path, maxReplayBytes, bytes, missing, message)) return false;
    if (decodeReplay(bytes.data(), bytes.size(), replay, message)) return true;
    message = "cannot play " + listing.path + ": " + message;
    return false;
}

} // namespace

bool runReplaysMenu(Game& game) {
    std::string message = game.files.savesFolder.empty() ? game.files.savesFolderMessage : "";
    int32_t current = 1;
    for (;;) {
        const std::vector<ReplayListing> listings = replayListings(replaysFolderOf(game));
        MenuList list{{"Replays"}, message};
        for (const ReplayListing& l : listings) list.entries.push_back(l.label);
        list.entries.push_back("Back");
        // Entries count from 1: with three replays, 1 to 3 choose one, 4 is "Back" and -1 is a
        // quit.
        current = runMenu(game, list, current);
        if (current == -1) {
            game.run.quitRequested = -1;
            return false;
        }
        if (current > (int32_t)listings.size()) return false; // "Back"
        // A failed read leaves its reason in message, and the next round shows it over a freshly
        // read list. The replay is decoded straight into the playback, so chosen is set only once
        // that has succeeded.
        if (readChosenReplay(listings[(size_t)current - 1], game.playback.replay, message)) {
            game.playback.chosen = -1;
            return true;
        }
    }
}
