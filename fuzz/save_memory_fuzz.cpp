// fuzz/save_memory_fuzz.cpp — libFuzzer target: save files in memory through decodeSave and
// decodeSaveSummary, and every accepted state through the game's own check of a save (checkSavedState)
// against the fuzz world (save_fuzz_world.h).
//
// A fuzzer cannot forge a CRC-32, so inputs whose first byte is odd have their checksums mended before
// they are decoded: the rest of the input is taken as a save whose header and sections then pass their
// checksums, and the fuzzer reaches the size checks, the state reader and the decompressor behind them.
//
// A state the check accepts must also go out through the writer the game uses (the check on the
// running world's own grids, then encodeWorldSave) and come back whole: what the loader accepts, the
// writer writes, and what the writer writes, the loader accepts.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "fuzz/save_fuzz_world.h"
#include "saves/save_checks.h"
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

// The true world, and a second world of the same truth whose known and visit grids take each
// accepted save's, as the running game's would.
struct FuzzWorlds {
    World truth, running;
    WorldIdentity identity;
};

FuzzWorlds& fuzzWorlds() {
    static FuzzWorlds* worlds = [] {
        FuzzWorlds* w = new FuzzWorlds;
        makeFuzzWorld(w->truth);
        makeFuzzWorld(w->running);
        w->identity = fuzzWorldIdentity(w->truth);
        return w;
    }();
    return *worlds;
}

// The accepted save as the game would take it in and write it out again.
void throughTheWriter(const SavedGame& game) {
    FuzzWorlds& w = fuzzWorlds();
    World& running = w.running;
    const std::vector<uint8_t> known = savedKnownCodes(game), visits = savedVisitCounts(game);
    writeKnownCodes(running, known.data());
    std::memcpy(running.visitGrid.cells, visits.data(), visits.size());
    std::string message;
    if (!checkSavedState(game.state, running, nullptr, running.visitGrid.cells, message)) __builtin_trap();
    std::vector<uint8_t> bytes;
    if (!encodeWorldSave(game.state, running, bytes, message)) __builtin_trap();
    SavedGame back;
    if (!decodeSave(bytes.data(), bytes.size(), &game.state.world, back, message)) __builtin_trap();
    const std::vector<uint8_t> backKnown = savedKnownCodes(back), backVisits = savedVisitCounts(back);
    if (backKnown != known || backVisits != visits) __builtin_trap();
    if (!checkSavedState(back.state, w.truth, backKnown.data(), backVisits.data(), message)) __builtin_trap();
    // The loader normalises the camera; the normalised one passes the check as well.
    SavedState normalised = game.state;
    normalised.camera = normalisedCamera(game.state.camera);
    if (!checkSavedView(normalised, message)) __builtin_trap();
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
    const std::vector<uint8_t> known = savedKnownCodes(game), visits = savedVisitCounts(game);
    if (!encodeSave(game.state, known.data(), visits.data(), again, message)) __builtin_trap();
    SavedGame second;
    if (!decodeSave(again.data(), again.size(), &game.state.world, second, message)) __builtin_trap();
    if (savedKnownCodes(second) != known || savedVisitCounts(second) != visits) __builtin_trap();
    // Every accepted state meets the game's check, which accepts it or says why not.
    const FuzzWorlds& w = fuzzWorlds();
    message.clear();
    if (checkSavedState(game.state, w.truth, known.data(), visits.data(), message))
        throughTheWriter(game);
    else if (message.empty())
        __builtin_trap();
    return 0;
}
