// tests/support/replay_bytes.h — a replay file edited as a forger would: where each field of a command
// and each checkpoint lies in the file, a number put there, and the header's size and checksum made
// right again, so that only the payload's own checks and the simulation judge the edit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "saves/replay_file.h"

// Offsets of a command's fields from its first byte (saves/replay_file.h gives the order).
enum ReplayCommandField : size_t {
    commandRanAt = 0,
    commandStamp = 4,
    commandSide = 8,
    commandKind = 12,
    commandTargetX = 16,
    commandTargetY = 20,
    commandTargetZ = 24,
    commandUnitCount = 28,
    commandFirstUnit = 32,
};

inline void putReplayU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = (uint8_t)(v >> (8 * i));
}

// The header's size and checksum made right for the payload as it now stands.
inline void mendReplayHeader(std::vector<uint8_t>& bytes) {
    const uint64_t payload = bytes.size() - replayHeaderBytes;
    putReplayU32(bytes, 12, (uint32_t)payload);
    putReplayU32(bytes, 16, (uint32_t)(payload >> 32));
    putReplayU32(bytes, 20, replayPayloadChecksum(bytes.data() + replayHeaderBytes, (size_t)payload));
}

// The file offset of command `index`'s first byte in the encoding of `replay`: after the header, the
// start's 28 bytes, the save and the command count, each command 32 bytes and 4 per unit id.
inline size_t replayCommandAt(const Replay& replay, size_t index) {
    size_t at = replayHeaderBytes + 28 + replay.save.size() + 4;
    for (size_t i = 0; i < index; i++) at += 32 + 4 * replay.commands[i].command.units.size();
    return at;
}

// The file offset of checkpoint `index`'s first byte (its tick; the hash follows) in `bytes`, the
// encoding of `replay`: the checkpoints, 12 bytes each, end the file.
inline size_t replayCheckpointAt(const Replay& replay, const std::vector<uint8_t>& bytes, size_t index) {
    return bytes.size() - 12 * (replay.checkpoints.size() - index);
}
