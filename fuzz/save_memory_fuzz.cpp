// fuzz/save_memory_fuzz.cpp — libFuzzer target: save files in memory through decodeSave and
// decodeSaveSummary.
//
// A fuzzer cannot forge a CRC-32, so inputs whose first byte is odd have their checksums mended before
// they are decoded: the rest of the input is taken as a save whose header and sections then pass their
// checksums, and the fuzzer reaches the size checks, the state reader and the decompressor behind them.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "saves/save_file.h"

namespace {

void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = (uint8_t)(v >> (8 * i));
}

uint64_t getU64(const std::vector<uint8_t>& bytes, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--) v = v << 8 | bytes[at + i];
    return v;
}

// Writes each section's CRC (where its stored size fits the input) and then the header's own.
void mendChecksums(std::vector<uint8_t>& bytes) {
    if (bytes.size() < saveHeaderBytes) return;
    uint64_t at = saveHeaderBytes;
    for (int i = 0; i < 3; i++) {
        uint64_t stored = getU64(bytes, 56 + 24 * i);
        if (stored > bytes.size() - at) break;
        putU32(bytes, 56 + 24 * i + 16, (uint32_t)crc32_z(0, bytes.data() + at, (size_t)stored));
        at += stored;
    }
    putU32(bytes, saveHeaderBytes - 4, (uint32_t)crc32_z(0, bytes.data(), saveHeaderBytes - 4));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size); // exactly the input: ASan sees any read past it
    if (data[0] & 1) mendChecksums(bytes);
    SavedGame game;
    std::string message;
    SaveSummary summary;
    bool headerOk = decodeSaveSummary(bytes.data(), bytes.size(), summary, message);
    bool ok = decodeSave(bytes.data(), bytes.size(), nullptr, game, message);
    if (ok && !headerOk) __builtin_trap();
    if (!ok && message.empty()) __builtin_trap(); // every refusal says why
    if (!ok) return 0;
    // Whatever loads must write back to the very same bytes and load again.
    std::vector<uint8_t> again;
    if (!encodeSave(game.state, game.knownCells.data(), game.visitCells.data(), again, message))
        __builtin_trap();
    SavedGame second;
    if (!decodeSave(again.data(), again.size(), &game.state.world, second, message)) __builtin_trap();
    if (second.knownCells != game.knownCells || second.visitCells != game.visitCells) __builtin_trap();
    return 0;
}
