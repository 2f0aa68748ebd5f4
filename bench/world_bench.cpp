// World generation, the start flood and the vision walks, each beside a plain pass over the same memory.
//   ./bench/benchmarks
//   --benchmark_filter='BM_GenerateTerrain|BM_Flood|BM_VisionAddRemove|BM_VisionStep|BM_BuildSightTree|BM_BuildMinimap|BM_MinimapExplore'
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <sys/prctl.h>

#include "sim/exploration.h"
#include "sim/grid.h"
#include "sim/order_targets.h"
#include "sim/terrain.h"
#include "sim/vision.h"
#include "world/minimap.h"

namespace {

enum class BenchWorld { None, Explored, OpenAir };
BenchWorld currentWorld = BenchWorld::None;
World world = {};
SightTree tree = {};
MinimapImage image = {};
Mesh relief = {nullptr, -1, nullptr, -1};

void setWorldSize(int sizeX, int sizeZ, int height) {
    world.sizeX = sizeX;
    world.sizeZ = sizeZ;
    world.height = height;
}

// The default world after the game set-up's two flood passes, or a 64-cube of open air; the sight tree
// is built as start-up builds it.
void prepare(BenchWorld wanted) {
    if (tree.walkOrder.empty()) buildSightTree(tree);
    if (currentWorld == wanted) return;
    if (wanted == BenchWorld::Explored) {
        setWorldSize(1024, 1024, 40);
        generateTerrain(world, 14, 17, 25);
        floodReveal(world, Cell(512, 24, 512), 4096);
        floodToFog(world, Cell(512, 24, 512), 4096);
    } else {
        setWorldSize(64, 64, 64);
        generateTerrain(world, 14, 17, 25);
        for (int x = 1; x <= 64; ++x)
            for (int z = 1; z <= 64; ++z) std::memset(&blockAt(world.worldGrid, x, 1, z), Air, 64);
    }
    currentWorld = wanted;
}

// Offsets of the cells that hold a non-zero mark or count, in memory order.
std::vector<ptrdiff_t> markedCells() {
    std::vector<ptrdiff_t> cells;
    for (size_t i = 0; i < world.visitGrid.byteCount; ++i)
        if (world.visitGrid.cells[i]) cells.push_back((ptrdiff_t)i);
    return cells;
}

// Two plain passes over the cells, one read and two writes per cell each: the memory traffic of a
// reveal or add followed by a fog pass or remove, without any of their search.
void plainPasses(const std::vector<ptrdiff_t>& cells) {
    for (ptrdiff_t c : cells) {
        uint8_t code = world.worldGrid.cells[c];
        world.knownGrid.cells[c] = code;
        world.visitGrid.cells[c] = 1;
    }
    for (ptrdiff_t c : cells) {
        uint8_t code = world.knownGrid.cells[c];
        world.visitGrid.cells[c] = 0;
        world.knownGrid.cells[c] = code == Air ? (uint8_t)Fog : code;
    }
    benchmark::ClobberMemory();
}

void reportCells(benchmark::State& state, size_t cellsPerIteration) {
    state.SetItemsProcessed((int64_t)(state.iterations() * cellsPerIteration));
    // Seconds per cell visit, shown with an SI prefix ("3.1n" is 3.1 ns).
    state.counters["time_per_cell"] =
        benchmark::Counter((double)cellsPerIteration,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---------------------------------------------------------------------------------------------------
// Terrain
// ---------------------------------------------------------------------------------------------------

// The default world in slabs on four threads (run pinned to four cores or more), beside the form it
// replaced: one thread writing grids of plain 4 KiB pages, as zeroed heap blocks of that size were. The
// process's transparent huge pages are switched off for the baseline alone, so the generation code
// is the very same and only the pages and the thread count differ. BM_GenerateTerrainOneSlab is the
// one-thread run on huge pages: how much of the gain is the pages, how much the threads.
void generateTerrainRuns(benchmark::State& state, int slabs) {
    currentWorld = BenchWorld::None;
    setWorldSize(1024, 1024, 40);
    for (auto _ : state) {
        generateTerrainInSlabs(world, 14, 17, 25, slabs);
        benchmark::DoNotOptimize(world.worldGrid.cells);
    }
}

void BM_GenerateTerrain(benchmark::State& state) { generateTerrainRuns(state, 4); }
BENCHMARK(BM_GenerateTerrain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenerateTerrainOneSlab(benchmark::State& state) { generateTerrainRuns(state, 1); }
BENCHMARK(BM_GenerateTerrainOneSlab)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenerateTerrain_Baseline(benchmark::State& state) {
    const int wasDisabled = prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0);
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    generateTerrainRuns(state, 1);
    freeWorld(world); // no grid of plain pages is left for the benchmarks after this one
    prctl(PR_SET_THP_DISABLE, wasDisabled > 0 ? 1 : 0, 0, 0, 0);
}
BENCHMARK(BM_GenerateTerrain_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------------------------------------------
// Exploration
// ---------------------------------------------------------------------------------------------------

void BM_Flood(benchmark::State& state) {
    prepare(BenchWorld::Explored);
    floodReveal(world, Cell(512, 24, 512), 4096);
    size_t cells = markedCells().size();
    floodToFog(world, Cell(512, 24, 512), 4096);
    for (auto _ : state) {
        floodReveal(world, Cell(512, 24, 512), 4096);
        floodToFog(world, Cell(512, 24, 512), 4096);
    }
    reportCells(state, 2 * cells);
}
BENCHMARK(BM_Flood)->Unit(benchmark::kMillisecond);

void BM_Flood_Baseline(benchmark::State& state) {
    prepare(BenchWorld::Explored);
    floodReveal(world, Cell(512, 24, 512), 4096);
    std::vector<ptrdiff_t> cells = markedCells();
    floodToFog(world, Cell(512, 24, 512), 4096);
    for (auto _ : state) plainPasses(cells);
    reportCells(state, 2 * cells.size());
}
BENCHMARK(BM_Flood_Baseline)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------------
// Vision: a radius-20 viewer in open air, and unit 1 at its start cell on the explored world. Each
// node is one cell visit; an add and its remove visit every reached cell once each.
// ---------------------------------------------------------------------------------------------------

void BM_VisionAddRemove(benchmark::State& state, BenchWorld kind, Cell eye) {
    prepare(kind);
    visionAdd(world, tree, sightRoot, eye, 20);
    size_t nodes = markedCells().size();
    visionRemove(world, tree, sightRoot, eye, 20);
    for (auto _ : state) {
        visionAdd(world, tree, sightRoot, eye, 20);
        visionRemove(world, tree, sightRoot, eye, 20);
        benchmark::ClobberMemory();
    }
    reportCells(state, 2 * nodes);
    state.counters["nodes"] = (double)nodes;
}
BENCHMARK_CAPTURE(BM_VisionAddRemove, OpenAir, BenchWorld::OpenAir, Cell(32, 32, 32));
BENCHMARK_CAPTURE(BM_VisionAddRemove, StartEye, BenchWorld::Explored, Cell(504, 19, 520));

void BM_VisionAddRemove_Baseline(benchmark::State& state, BenchWorld kind, Cell eye) {
    prepare(kind);
    visionAdd(world, tree, sightRoot, eye, 20);
    std::vector<ptrdiff_t> cells = markedCells();
    visionRemove(world, tree, sightRoot, eye, 20);
    for (auto _ : state) plainPasses(cells);
    reportCells(state, 2 * cells.size());
    state.counters["nodes"] = (double)cells.size();
}
BENCHMARK_CAPTURE(BM_VisionAddRemove_Baseline, OpenAir, BenchWorld::OpenAir, Cell(32, 32, 32));
BENCHMARK_CAPTURE(BM_VisionAddRemove_Baseline, StartEye, BenchWorld::Explored, Cell(504, 19, 520));

// One eye stepping one cell to and fro, each step a move of its vision through its seen set: what a
// walking unit's step costs, beside the full add and remove above that a step once was. In open air the
// eye steps one cell east; from unit 1's start cell it steps onto the ground one cell east, as a unit
// would.
void BM_VisionStep(benchmark::State& state, BenchWorld kind, Cell eye) {
    prepare(kind);
    Cell next(eye.x + 1, eye.y, eye.z);
    if (kind == BenchWorld::Explored) next = columnTopCell(world, eye.x + 1, eye.z) + Cell(0, 1, 0);
    std::unique_ptr<SeenSet> seen(new SeenSet{}), scratch(new SeenSet{});
    Cell at = eye, other = next;
    visionAdd(world, tree, sightRoot, at, 20);
    for (auto _ : state) {
        visionMove(world, tree, *seen, *scratch, at, other, 20);
        std::swap(at, other);
        benchmark::ClobberMemory();
    }
    visionRemove(world, tree, sightRoot, at, 20);
    state.counters["rise"] = next.y - eye.y;
}
BENCHMARK_CAPTURE(BM_VisionStep, OpenAir, BenchWorld::OpenAir, Cell(32, 32, 32));
BENCHMARK_CAPTURE(BM_VisionStep, StartEye, BenchWorld::Explored, Cell(504, 19, 520));

// ---------------------------------------------------------------------------------------------------
// Sight tree
// ---------------------------------------------------------------------------------------------------

void BM_BuildSightTree(benchmark::State& state) {
    SightTree built = {};
    for (auto _ : state) {
        buildSightTree(built);
        benchmark::DoNotOptimize(built.walkOrder.data());
    }
}
BENCHMARK(BM_BuildSightTree)->Unit(benchmark::kMillisecond);

// One pass that writes every cell of a tree-sized array once, with its distance.
void BM_BuildSightTree_Baseline(benchmark::State& state) {
    std::vector<SightCell> cells(sizeof(SightCube) / sizeof(SightCell));
    for (auto _ : state) {
        for (size_t i = 0; i < cells.size(); ++i) {
            cells[i] = SightCell{};
            cells[i].distance = std::sqrt((float)i);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildSightTree_Baseline)->Unit(benchmark::kMillisecond);

void BM_BuildMinimap(benchmark::State& state) {
    prepare(BenchWorld::Explored);
    for (auto _ : state) {
        buildMinimap(image, relief, world, 0.25f);
        benchmark::DoNotOptimize(image.words.data());
    }
}
BENCHMARK(BM_BuildMinimap)->Unit(benchmark::kMillisecond);

// The 256 x 256 picture columns and the 33 x 33 relief columns, each scanned from the top for its first
// known block and its colour or height stored: the build's memory traffic without the mesh or normals.
void BM_BuildMinimap_Baseline(benchmark::State& state) {
    prepare(BenchWorld::Explored);
    std::vector<uint32_t> words(65537);
    std::vector<float> heights(33 * 33);
    auto top = [](int x, int z) {
        const uint8_t* column = &blockAt(world.knownGrid, x, 0, z);
        int y = 40;
        while (y > 0 && (column[y] ^ Border) == Air) --y; // interior columns: stored as code ^ Border
        return column + y;
    };
    for (auto _ : state) {
        for (int px = 0; px < 256; ++px)
            for (int pz = 0; pz < 256; ++pz)
                words[px + 256 * pz] = blockColour[*top(4 * px + 1, 4 * pz + 1) ^ Border];
        for (int gx = 0; gx <= 32; ++gx)
            for (int gz = 0; gz <= 32; ++gz)
                heights[33 * gz + gx] = (float)(top(32 * gx + 1, 32 * gz + 1) -
                                                &blockAt(world.knownGrid, 32 * gx + 1, 0, 32 * gz + 1)) /
                                        512;
        benchmark::DoNotOptimize(words.data());
        benchmark::DoNotOptimize(heights.data());
    }
}
BENCHMARK(BM_BuildMinimap_Baseline)->Unit(benchmark::kMillisecond);

// One explored column drawn into the picture, as a unit's step draws each column in its sight: cycling
// over the sampled columns of the explored start region, so that no one column stays in a register.
// The line to keep: under 20 us.
void BM_MinimapExploreColumn(benchmark::State& state) {
    prepare(BenchWorld::Explored);
    buildMinimap(image, relief, world, 0.25f);
    int i = 0;
    for (auto _ : state) {
        const int x = 4 * (112 + i % 32) + 1, z = 4 * (112 + i / 32 % 32) + 1;
        benchmark::DoNotOptimize(minimapExploreColumn(image, world, x, z));
        ++i;
    }
}
BENCHMARK(BM_MinimapExploreColumn)->Unit(benchmark::kMicrosecond);

// The same columns scanned from the top for their first known block and its colour stored: the
// column's memory traffic alone.
void BM_MinimapExploreColumn_Baseline(benchmark::State& state) {
    prepare(BenchWorld::Explored);
    std::vector<uint32_t> words(65537);
    int i = 0;
    for (auto _ : state) {
        const int px = 112 + i % 32, pz = 112 + i / 32 % 32;
        const uint8_t* column = &blockAt(world.knownGrid, 4 * px + 1, 0, 4 * pz + 1);
        int y = 40;
        while (y > 0 && ((column[y] ^ Border) == Air || (column[y] ^ Border) == Fog)) --y;
        words[px + 256 * pz] = blockColour[column[y] ^ Border];
        benchmark::DoNotOptimize(words.data());
        ++i;
    }
}
BENCHMARK(BM_MinimapExploreColumn_Baseline)->Unit(benchmark::kMicrosecond);

// All that one step of a unit draws in: every sampled column within its sight's reach of the eye.
void BM_MinimapExploreAround(benchmark::State& state) {
    prepare(BenchWorld::Explored);
    buildMinimap(image, relief, world, 0.25f);
    int i = 0;
    for (auto _ : state) {
        minimapExploreAround(image, world, Cell(500 + i % 24, 19, 510), 21);
        benchmark::DoNotOptimize(image.words.data());
        ++i;
    }
}
BENCHMARK(BM_MinimapExploreAround)->Unit(benchmark::kMicrosecond);

} // namespace
