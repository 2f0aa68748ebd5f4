// app/replay_recording.h — every match's replay: its start, the commands each tick was given and the
// state hash every replayCheckpointTicks ticks and after every tick given a command, written to the
// replays folder when the match ends (a quit, a signal, a lost display, a load) and kept there newest
// keptReplays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "saves/replay_file.h"
#include "sim/commands.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// Made when a match begins, emptied when its replay is written. It grows by the commands given (some
// 40 bytes each, and 12 for the checkpoint of their tick) and 12 bytes per regular checkpoint (43 KB an
// hour): nothing per tick.
struct ReplayRecording {
    Replay log;        // the match so far; log.endTick is the last tick run
    int32_t recording; // -1 from a match's beginning until its replay is written
    uint64_t lastHash; // stateHash after tick log.endTick, the checkpoint a match's end adds
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// A match begins on the start world ("New"): the recording starts from the simulation as it stands.
void beginReplayAtStart(Game& game);

// A match begins from a loaded save: the replay of the match before is written, and the new one starts
// from `fileBytes`, the save file the game just took in (read again by the same loader when the replay
// is verified), or, without them, from the game's state encoded as a save by the current encoder. When
// the state cannot be encoded, this match is not recorded, and that is said in one line.
void beginReplayFromLoad(Game& game, std::vector<uint8_t> fileBytes = {});

// What tick `tick` was given and the state hash after it, kept as a checkpoint when the tick is a
// multiple of replayCheckpointTicks or was given a command; past maxReplayTicks into the match nothing
// more is kept, and the replay ends there.
void recordReplayTick(ReplayRecording& recording, int32_t tick, const std::vector<SimCommand>& given,
                      uint64_t hash);

// The recorded match as a finished replay: the checkpoint of its last tick added when the regular ones
// missed it.
Replay finishedReplay(const ReplayRecording& recording);

// Ends the recording and writes its replay into the replays folder (beside the saves folder), unless no
// tick ran; trouble is said in one line on stderr. Without a saves folder nothing is written: that
// trouble was said at start-up.
void writeMatchReplay(Game& game);

// The replays folder: the saves folder's sibling "replays"; empty without a saves folder.
std::string replaysFolderOf(const Game& game);
