// app/replay_verify.cpp — a replay run again without a window.
#include "app/replay_verify.h"

#include <vector>

#include "app/game_state.h"
#include "app/save_game.h"
#include "app/startup.h"
#include "saves/file_store.h"
#include "saves/save_checks.h"
#include "saves/save_file.h"
#include "sim/simulation.h"
#include "sim/state_hash.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The clock of a game with no window: it never moves, and the ticks are run here, not by it.
static uint32_t stoppedTicks() { return 0; }

bool takeInReplayStart(Game& game, const Replay& replay, std::string& message) {
    if (replay.start == ReplayStart::StartWorld) return true;
    SavedGame saved;
    std::string why;
    if (!decodeSave(replay.save.data(), replay.save.size(), &worldIdentityOf(game), saved, why) ||
        !checkDecodedSave(game, saved, why) ||
        !applySavedGame(game, saved, why)) {
        message = "its start save is refused: " + why;
        return false;
    }
    return true;
}

// The game record a match in the replay starts from, by the same set-up as the running game: "New",
// then for a save what a load does.
static bool setUpReplayStart(Game& game, const Replay& replay, std::string& message) {
    game.clock.tickSource = stoppedTicks;
    startWorldMaking(game.making, game.sim.world, game.sim.sightTree);
    setUpGame(game); // the textures of a game with no window are none: their calls do nothing
    return takeInReplayStart(game, replay, message);
}

// Ticks startTick + 1..endTick, each given the commands the replay holds for it.
static void runReplayTicks(Game& game, const Replay& replay, ReplayCheck& check) {
    size_t nextCommand = 0, nextCheckpoint = 0;
    std::vector<SimCommand> given;
    for (int32_t tick = replay.startTick + 1; tick <= replay.endTick; tick++) {
        given.clear();
        for (; nextCommand < replay.commands.size() && replay.commands[nextCommand].ranAt == tick; nextCommand++)
            given.push_back(replay.commands[nextCommand].command);
        simTick(game.sim, given);
        check.ticksRun++;
        if (nextCheckpoint == replay.checkpoints.size() || replay.checkpoints[nextCheckpoint].tick != tick)
            continue;
        if (replay.checkpoints[nextCheckpoint++].hash != stateHash(game.sim)) {
            check.status = 1;
            check.differsAt = tick;
            return;
        }
        check.matchedAt = tick;
    }
}

ReplayCheck checkReplay(const Replay& replay) {
    ReplayCheck check{0, 0, replay.startTick, 0, ""};
    Game game;
    initGame(game);
    if (!setUpReplayStart(game, replay, check.message)) {
        check.status = 2;
    } else if (game.sim.tick != replay.startTick) {
        check.status = 2;
        check.message = "its start save begins at tick " + std::to_string(game.sim.tick) + ", not at tick " +
                        std::to_string(replay.startTick);
    } else if (stateHash(game.sim) != replay.startHash) {
        check.status = 1;
        check.differsAt = replay.startTick;
    } else {
        runReplayTicks(game, replay, check);
    }
    releaseGame(game);
    return check;
}

int verifyReplayFile(const char* path, std::FILE* out, std::FILE* err) {
    std::vector<uint8_t> bytes;
    bool missing = false;
    std::string message;
    Replay replay;
    if (!readFileBounded(path, maxReplayBytes, bytes, missing, message)) { // "cannot read <path>: ..."
        std::fprintf(err, "namehere: %s\n", message.c_str());
        return 2;
    }
    if (!decodeReplay(bytes.data(), bytes.size(), replay, message)) {
        std::fprintf(err, "namehere: cannot verify the replay %s: %s\n", path, message.c_str());
        return 2;
    }
    const ReplayCheck check = checkReplay(replay);
    if (check.status == 2) {
        std::fprintf(err, "namehere: cannot verify the replay %s: %s\n", path, check.message.c_str());
    } else if (check.status == 1 && check.differsAt == replay.startTick) {
        std::fprintf(err, "namehere: the replay %s differs at tick %d, where it starts\n", path,
                     check.differsAt);
    } else if (check.status == 1) {
        std::fprintf(err, "namehere: the replay %s differs at tick %d (it last matched at tick %d)\n", path,
                     check.differsAt, check.matchedAt);
    } else {
        std::fprintf(out, "namehere: the replay %s matches: ticks %d to %d, %zu checkpoints\n", path,
                     replay.startTick, replay.endTick, replay.checkpoints.size());
    }
    return check.status;
}
