// saves/replay_file.h — a recorded match as a record, the file format that holds it, and the replays
// folder the game keeps the newest of them in.
//
// A replay is the match's start (the start world, or the bytes of a save the match was loaded from,
// kept opaque: the save format reads them), every command each tick was given, in order, and the state
// hash every replayCheckpointTicks ticks, after every tick that was given a command, and at the end, so
// that running the commands again tells whether the simulation still plays the match the same way, and
// a command that plays differently is caught at its own tick.
//
// File layout, every number little-endian:
//   header (replayHeaderBytes): magic, format version, the payload's size, the payload's CRC-32;
//   payload: start kind, start tick, start hash, end tick, the save's size and bytes; the command count
//     and per command the tick that ran it, the tick it was stamped for, side, kind, target (x, y, z),
//     unit count and unit ids; the checkpoint count and per checkpoint its tick and hash.
// Version 1 has the same layout without the checkpoints of the command ticks; it is still read, and
// verified with the checkpoints it has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/commands.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr uint32_t replayFormatVersion = 2;       // what the game writes
constexpr uint32_t oldestReplayFormatVersion = 1; // the oldest it still reads
constexpr size_t replayHeaderBytes = 24;
constexpr int32_t replayCheckpointTicks = 20;      // a state hash every 20 ticks (one second of game time)
constexpr uint64_t maxReplayBytes = 256ull << 20;  // a save of the largest grids and hours of commands
constexpr uint32_t maxReplayCommandUnits = 65536;  // unit ids in one command; the roster holds far fewer
constexpr int32_t keptReplays = 20;                // the replays folder keeps the newest 20
constexpr int32_t maxReplayTicks = 24 * 60 * 60 * 20; // a day of game time: what one replay may span, so
                                                      // that running one again is bounded by its file

enum class ReplayStart : int32_t {
    StartWorld = 0, // "New": the start world and the starting units, at tick 0
    Save = 1,       // a loaded game: `save` holds a save file's bytes
};

// A command as a tick was given it: `ranAt` is that tick, `command.tick` what it was stamped for (they
// differ only for a command that came late and was refused).
struct ReplayCommand {
    int32_t ranAt;
    SimCommand command;
};

struct ReplayCheckpoint {
    int32_t tick;  // the tick after which the hash was read
    uint64_t hash; // stateHash then
};

struct Replay {
    ReplayStart start;
    std::vector<uint8_t> save; // the save's bytes for ReplayStart::Save; empty for the start world
    int32_t startTick;         // the simulation's tick when the match began (0 for the start world)
    uint64_t startHash;        // stateHash when the match began
    int32_t endTick;           // the last tick run; startTick when none ran
    std::vector<ReplayCommand> commands;       // by ranAt, then in the order the tick took them
    std::vector<ReplayCheckpoint> checkpoints; // ticks rising, within startTick + 1..endTick; from
                                               // version 2 on, one at every command's ranAt
    uint32_t version = replayFormatVersion;    // the format's version it was read from and is written in
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The file's bytes for the replay, in its version. Encoding the decoded file gives back the same bytes.
void encodeReplay(const Replay& replay, std::vector<uint8_t>& bytes);

// Checks every byte before it hands back anything: magic, version, the payload's size and CRC-32, every
// count bounded by the bytes that are left before anything is allocated, ticks in order and within the
// match, which spans at most maxReplayTicks, the start kind and its save, no bytes left over, and from
// version 2 on a checkpoint at every command's tick. On failure `replay` is left untouched and
// `message` says in one line what is wrong. The commands themselves are not judged: the simulation
// refuses what it cannot carry out, and a replay must give it the same.
bool decodeReplay(const uint8_t* bytes, size_t size, Replay& replay, std::string& message);

// The CRC-32 the header holds for a payload.
uint32_t replayPayloadChecksum(const uint8_t* payload, size_t size);

// folder (made if missing) / replay-YYYYMMDD-HHMMSS-NN.replay, the date in UTC and NN the first number
// that names no file yet, written atomically; then all but the newest keptReplays replays of the folder
// (by name, which is by date) are removed. False with a one-line message when the write failed.
bool writeReplayFile(const std::string& folder, int64_t nowSeconds, const std::vector<uint8_t>& bytes,
                     std::string& path, std::string& message);

// The replays in the folder by name, oldest first: the files named as writeReplayFile names them.
std::vector<std::string> listReplayNames(const std::string& folder);
