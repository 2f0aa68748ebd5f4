// Path finding on the default world and on open ground, beside a pass that only zero-fills the three
// working tables as a search that made them afresh on every call would.
//   ./bench/benchmarks --benchmark_filter=BM_FindPath
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "sim/grid.h"
#include "sim/path_finding.h"
#include "sim/terrain.h"

namespace {

enum class PathWorld { None, Default, OpenGround };
PathWorld currentWorld = PathWorld::None;
World world = {};
PathSearch search = {};

// The default world as generated, or 256 x 256 columns of flat Stone with walkable ground at layer 3.
void prepare(PathWorld wanted) {
    if (currentWorld == wanted) return;
    if (wanted == PathWorld::Default) {
        world.sizeX = world.sizeZ = 1024;
        world.height = 40;
        generateTerrain(world, 14, 17, 25);
    } else {
        world.sizeX = world.sizeZ = 256;
        world.height = 8;
        generateTerrain(world, 14, 17, 25);
        for (int x = 1; x <= 256; ++x)
            for (int z = 1; z <= 256; ++z) {
                uint8_t* column = &blockAt(world.worldGrid, x, 0, z);
                std::memset(column + 1, Stone, 2);
                std::memset(column + 3, Air, 6);
            }
    }
    currentWorld = wanted;
}

// Indexed by the number each BENCHMARK_CAPTURE below passes.
struct PathCase {
    PathWorld world;
    Cell start, target;
};

const PathCase pathCases[] = {
    {PathWorld::Default, {504, 18, 520}, {520, 24, 504}},  // 16 moves, 833 cells
    {PathWorld::Default, {504, 18, 520}, {499, 3, 515}},   // a cave unit 1 cannot reach: 26,398 cells
    {PathWorld::OpenGround, {128, 3, 128}, {250, 3, 250}}, // beyond the node limit
    {PathWorld::Default, {504, 18, 520}, {490, 17, 511}},  // water
};

void BM_FindPath(benchmark::State& state, int which) {
    const PathCase& c = pathCases[which];
    prepare(c.world);
    Unit unit{};
    unit.position = c.start;
    CellPath path{nullptr, -1};
    for (auto _ : state) {
        findPath(path, search, world, unit, c.target);
        benchmark::DoNotOptimize(path.cells);
    }
    state.counters["last"] = path.last;
    state.counters["examined"] = search.pathCellsExamined;
    freePath(path);
}
BENCHMARK_CAPTURE(BM_FindPath, Typical, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindPath, ExhaustRegion, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindPath, NodeLimit, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindPath, UnwalkableTarget, 3)->Unit(benchmark::kMicrosecond);

// Zero-fills the node list (200,001 nodes), the column marks (1025 x 1025) and 10,001 rows of 41 bytes.
void BM_FindPath_Baseline(benchmark::State& state) {
    std::vector<PathNode> nodes(200001);
    std::vector<int32_t> marks(1025 * 1025);
    std::vector<uint8_t> rows(10001 * 41);
    for (auto _ : state) {
        std::memset((void*)nodes.data(), 0, nodes.size() * sizeof(PathNode));
        std::memset(marks.data(), 0, marks.size() * sizeof(int32_t));
        std::memset(rows.data(), 0, rows.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FindPath_Baseline)->Unit(benchmark::kMicrosecond);

} // namespace
