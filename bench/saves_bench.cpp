// Saving the start game, beside writing its two grids as raw bytes (88 MB; the rest of a save is some
// 300 bytes) through the same atomic writer; loading it, beside the file read and its non-zero grid bytes
// written into fresh grids.
//   ./bench/benchmarks --benchmark_filter='BM_(Save|Load)Game'
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/game_state.h"
#include "app/save_game.h"
#include "app/view.h"
#include "render/camera.h"
#include "saves/file_store.h"
#include "saves/save_slots.h"
#include "sim/exploration.h"
#include "sim/grid.h"
#include "sim/terrain.h"
#include "sim/unit.h"
#include "sim/vision.h"
#include "units/unit_meshes.h"

namespace {

struct StartGame {
    World world;
    SightTree tree;
    UnitRoster roster{nullptr, -1};
    UnitMeshes unitMeshes; // constructed with the world
    SavedState state;
    std::string folder;              // a private folder under /tmp
    size_t rawBytes = 0;             // both grids, uncompressed
    std::vector<uint8_t> knownCodes; // the known world decoded, as a save holds it
};

// The world and records a new game starts with, built once.
StartGame& startGame() {
    static StartGame game;
    if (!game.folder.empty()) return game;
    World& world = game.world;
    world.sizeX = world.sizeZ = 1024;
    world.height = 40;
    generateTerrain(world, 14, 17, 25);
    buildSightTree(game.tree);
    floodReveal(world, Cell(512, 24, 512), 4096);
    floodToFog(world, Cell(512, 24, 512), 4096);
    constructUnitMeshes(game.unitMeshes);
    setUpUnitMeshes(game.unitMeshes, game.roster);
    setUpStartingUnits(game.roster, world, game.tree);
    SavedState& s = game.state;
    s.world = {1024, 1024, 40, 14, 17, 25, worldChecksum(world.worldGrid)};
    s.savedAtSeconds = 1766590000;
    s.gameTimeMs = 300000;
    initCamera(s.camera);
    setCameraStartPose(s.camera);
    s.viewMin = s.viewOrigin = Vector3(480, 11, 480);
    s.tick = 6000;
    s.tickTimeMs = 300000;
    for (int32_t i = 1; i <= game.roster.last; i++) s.units.push_back(game.roster.slots[i]);
    char name[] = "/tmp/saves_bench_XXXXXX";
    game.folder = ::mkdtemp(name) ? name : "/tmp";
    game.rawBytes = world.knownGrid.byteCount + world.visitGrid.byteCount;
    game.knownCodes.resize(world.knownGrid.byteCount);
    readKnownColumns(world, 0, world.sizeX + 1, 0, world.sizeZ + 1, game.knownCodes.data());
    return game;
}

void BM_SaveGame(benchmark::State& state) {
    StartGame& game = startGame();
    std::string message;
    for (auto _ : state)
        if (!writeSaveFile(game.folder, quicksaveName, game.state, game.knownCodes.data(),
                           game.world.visitGrid.cells, message))
            state.SkipWithError(message.c_str());
    std::vector<uint8_t> bytes;
    bool missing = false;
    readFileBounded(savePath(game.folder, quicksaveName), 1 << 30, bytes, missing, message);
    state.counters["fileBytes"] = (double)bytes.size();
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_SaveGame_Baseline(benchmark::State& state) {
    StartGame& game = startGame();
    std::vector<uint8_t> raw(game.rawBytes, Border);
    std::string message, path = game.folder + "/raw.bin";
    for (auto _ : state)
        if (!writeFileAtomically(path, raw.data(), raw.size(), message)) state.SkipWithError(message.c_str());
    state.counters["fileBytes"] = (double)raw.size();
}
BENCHMARK(BM_SaveGame_Baseline)->Unit(benchmark::kMillisecond);

// The part of a save the frame loop must wait for when the write goes to a helper thread, beside the
// snapshot (a copy of both grids) that a thread writing from a copy would need first.
void BM_EncodeSave(benchmark::State& state) {
    StartGame& game = startGame();
    std::string message;
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        if (!encodeSave(game.state, game.knownCodes.data(), game.world.visitGrid.cells, bytes, message))
            state.SkipWithError(message.c_str());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeSave)->Unit(benchmark::kMillisecond);

void BM_EncodeSave_Baseline(benchmark::State& state) {
    const World& world = startGame().world;
    for (auto _ : state) {
        std::vector<uint8_t> known(world.knownGrid.cells, world.knownGrid.cells + world.knownGrid.byteCount);
        std::vector<uint8_t> visit(world.visitGrid.cells, world.visitGrid.cells + world.visitGrid.byteCount);
        benchmark::DoNotOptimize(known.data());
        benchmark::DoNotOptimize(visit.data());
    }
}
BENCHMARK(BM_EncodeSave_Baseline)->Unit(benchmark::kMillisecond);

// A load as far as the game's grids: the file read, checked and decoded into fresh grids. Beside it, the
// file read and only its non-zero grid bytes written into fresh grids, as a decoder that touches nothing
// else would: the least a sparse load can cost.
void BM_LoadGame(benchmark::State& state) {
    StartGame& game = startGame();
    std::string message;
    writeSaveFile(game.folder, autosaveName, game.state, game.knownCodes.data(), game.world.visitGrid.cells,
                  message);
    for (auto _ : state) {
        SavedGame loaded;
        if (!readSaveFile(game.folder, autosaveName, &game.state.world, loaded, message))
            state.SkipWithError(message.c_str());
        benchmark::DoNotOptimize(loaded.known.grid.cells);
    }
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame_Baseline(benchmark::State& state) {
    StartGame& game = startGame();
    const World& world = game.world;
    std::string message;
    writeSaveFile(game.folder, autosaveName, game.state, game.knownCodes.data(), world.visitGrid.cells,
                  message);
    struct Written {
        size_t at;
        uint8_t value;
    };
    std::vector<Written> known, visits; // the non-zero bytes of both grids as the world stores them
    for (size_t i = 0; i < world.knownGrid.byteCount; i++) {
        if (world.knownGrid.cells[i]) known.push_back({i, world.knownGrid.cells[i]});
        if (world.visitGrid.cells[i]) visits.push_back({i, world.visitGrid.cells[i]});
    }
    state.counters["nonZeroBytes"] = (double)(known.size() + visits.size());
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        bool missing = false;
        if (!readFileBounded(savePath(game.folder, autosaveName), 1 << 30, bytes, missing, message))
            state.SkipWithError(message.c_str());
        World fresh{};
        fresh.sizeX = world.sizeX, fresh.sizeZ = world.sizeZ, fresh.height = world.height;
        createGrid(fresh.knownGrid, fresh, GridPages::Small);
        createGrid(fresh.visitGrid, fresh, GridPages::Small);
        for (const Written& w : known) fresh.knownGrid.cells[w.at] = w.value;
        for (const Written& w : visits) fresh.visitGrid.cells[w.at] = w.value;
        benchmark::DoNotOptimize(fresh.knownGrid.cells);
        freeWorld(fresh);
    }
}
BENCHMARK(BM_LoadGame_Baseline)->Unit(benchmark::kMillisecond);

// What F5 costs the frame it is pressed in: the records gathered, the save encoded and its write handed
// to a helper thread; the write itself (and its flush) is waited for outside the timing. Beside it, the
// copy of both grids that a thread writing from a snapshot would need first.
Game& quickSaveGame() {
    static Game game;
    static bool made = false;
    if (made) return game;
    made = true;
    initGame(game);
    World& world = game.sim.world;
    world.sizeX = world.sizeZ = 1024;
    world.height = 40;
    generateTerrain(world, 14, 17, 25);
    buildSightTree(game.sim.sightTree);
    floodReveal(world, Cell(512, 24, 512), 4096);
    floodToFog(world, Cell(512, 24, 512), 4096);
    setUpUnitMeshes(game.unitMeshes, game.sim.roster);
    setUpStartingUnits(game.sim.roster, world, game.sim.sightTree);
    setCameraStartPose(game.view.camera);
    game.view.viewOrigin = Vector3(480, 11, 480);
    game.view.viewBox = viewBoxAt(game.view.viewOrigin);
    game.files.savesFolder = startGame().folder;
    worldIdentityOf(game); // computed once after generation, as the game does
    return game;
}

void BM_QuickSave(benchmark::State& state) {
    Game& game = quickSaveGame();
    for (auto _ : state) {
        saveGameAs(game, quicksaveName);
        state.PauseTiming();
        collectSaveWrite(game, true);
        state.ResumeTiming();
    }
    if (!game.files.menuMessage.empty()) state.SkipWithError(game.files.menuMessage.c_str());
}
BENCHMARK(BM_QuickSave)->Unit(benchmark::kMillisecond);

void BM_QuickSave_Baseline(benchmark::State& state) {
    const World& world = quickSaveGame().sim.world;
    for (auto _ : state) {
        std::vector<uint8_t> known(world.knownGrid.cells, world.knownGrid.cells + world.knownGrid.byteCount);
        std::vector<uint8_t> visit(world.visitGrid.cells, world.visitGrid.cells + world.visitGrid.byteCount);
        benchmark::DoNotOptimize(known.data());
        benchmark::DoNotOptimize(visit.data());
    }
}
BENCHMARK(BM_QuickSave_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
