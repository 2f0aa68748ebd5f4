// app/replay_recording.cpp — recording a match and writing its replay.
#include "app/replay_recording.h"

#include <cstdio>
#include <ctime>

#include "app/game_state.h"
#include "app/save_game.h"
#include "saves/save_checks.h"
#include "saves/save_file.h"
#include "sim/state_hash.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

static void beginRecording(Game& game, ReplayStart start, std::vector<uint8_t> save) {
    ReplayRecording& r = game.replay;
    r.log = Replay{};
    r.log.start = start;
    r.log.save = std::move(save);
    r.log.startTick = r.log.endTick = game.sim.tick;
    r.lastHash = r.log.startHash = stateHash(game.sim);
    r.recording = -1;
}

void beginReplayAtStart(Game& game) { beginRecording(game, ReplayStart::StartWorld, {}); }

void beginReplayFromLoad(Game& game, std::vector<uint8_t> fileBytes) {
    writeMatchReplay(game);
    // The file just taken in is the start as it stands: encoding the game again would read every page of
    // its grids, the ones a load leaves unbacked too.
    if (!fileBytes.empty()) {
        beginRecording(game, ReplayStart::Save, std::move(fileBytes));
        return;
    }
    const SavedState state = savedStateOf(game, (int64_t)std::time(nullptr));
    std::vector<uint8_t> bytes;
    std::string message;
    if (!checkSavedState(state, game.sim.world, nullptr, game.sim.world.visitGrid.cells, message) ||
        !encodeWorldSave(state, game.sim.world, bytes, message)) {
        std::fprintf(stderr, "namehere: this game is not recorded for a replay: %s\n", message.c_str());
        return;
    }
    beginRecording(game, ReplayStart::Save, std::move(bytes));
}

void recordReplayTick(ReplayRecording& recording, int32_t tick, const std::vector<SimCommand>& given,
                      uint64_t hash) {
    Replay& log = recording.log;
    if (!recording.recording || tick - log.startTick > maxReplayTicks) return; // the replay keeps the first day
    for (const SimCommand& c : given) log.commands.push_back(ReplayCommand{tick, c});
    // A tick given commands is checked too, so that a command the simulation no longer carries out the
    // same way is caught at its own tick; twelve bytes beside the command's forty.
    if (tick % replayCheckpointTicks == 0 || !given.empty())
        log.checkpoints.push_back(ReplayCheckpoint{tick, hash});
    log.endTick = tick;
    recording.lastHash = hash;
}

Replay finishedReplay(const ReplayRecording& recording) {
    Replay replay = recording.log;
    if (replay.endTick > replay.startTick &&
        (replay.checkpoints.empty() || replay.checkpoints.back().tick != replay.endTick))
        replay.checkpoints.push_back(ReplayCheckpoint{replay.endTick, recording.lastHash});
    return replay;
}

std::string replaysFolderOf(const Game& game) {
    const std::string& saves = game.files.savesFolder;
    const size_t slash = saves.rfind('/');
    return saves.empty() || slash == std::string::npos ? std::string() : saves.substr(0, slash) + "/replays";
}

void writeMatchReplay(Game& game) {
    ReplayRecording& r = game.replay;
    const bool due = r.recording && r.log.endTick > r.log.startTick;
    const Replay replay = due ? finishedReplay(r) : Replay{};
    r = ReplayRecording{};
    const std::string folder = replaysFolderOf(game);
    if (!due || folder.empty()) return;
    std::vector<uint8_t> bytes;
    encodeReplay(replay, bytes);
    std::string path, message;
    if (!writeReplayFile(folder, (int64_t)std::time(nullptr), bytes, path, message))
        std::fprintf(stderr, "namehere: cannot keep the replay: %s\n", message.c_str());
}
