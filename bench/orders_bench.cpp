// bench/orders_bench.cpp — a move order for both start units to the hardest targets of the default
// world, where the nearest-cell search runs through the whole region they can walk, beside two plain
// searches to a near, reachable cell; an order for 64 units, beside the searches one of them costs; the
// far orders beyond the node limit beside one plain search of the start region, and the making of the
// world's regions beside a pass over its columns.
//   ./bench/benchmarks --benchmark_filter='BM_MoveOrder|BM_FarOrder|BM_PathRegions'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/game_state.h"
#include "app/orders.h"
#include "sim/order_targets.h"
#include "sim/path_finding.h"
#include "sim/path_finding_far.h"
#include "sim/terrain.h"
#include "sim/unit_orders.h"

namespace {

// The default world and the two start units, both selected, without vision (an order reads none).
Game& orderGame() {
    static Game* game = nullptr;
    if (game) return *game;
    game = new Game;
    initGame(*game);
    game->sim.world.sizeX = game->sim.world.sizeZ = 1024;
    game->sim.world.height = 40;
    generateTerrain(game->sim.world, 14, 17, 25);
    resizeRoster(game->sim.roster, 2);
    const Cell starts[3] = {{}, {504, 18, 520}, {520, 24, 504}};
    for (int i = 1; i <= 2; ++i) {
        Unit& u = game->sim.roster.slots[i];
        u.position = starts[i];
        u.boxSize = Cell(1, 2, 1);
    }
    return *game;
}

void resetUnits(Game& game) {
    const Cell starts[3] = {{}, {504, 18, 520}, {520, 24, 504}};
    for (int i = 1; i <= 2; ++i) {
        game.sim.roster.slots[i].position = starts[i];
        game.sim.roster.slots[i].pathLast = 0;
    }
}

// A walkable cell on the ground a few columns from unit 1, which both units reach.
Cell nearCell(const Game& game) {
    for (int d = 4;; ++d)
        if (cellWalkable(game.sim.world, 504 + d, 18, 520 - d)) return Cell(504 + d, 18, 520 - d);
}

void BM_MoveOrder(benchmark::State& state, Cell target) {
    Game& game = orderGame();
    if (target.y < 0) target = columnTopCell(game.sim.world, target.x, target.z);
    if (target.y == 0) target = nearCell(game);
    for (auto _ : state) {
        resetUnits(game);
        std::vector<Cell> ends; // what the move command's tick does with the two units
        benchmark::DoNotOptimize(
            sendUnits(game.sim.roster, game.sim.pathSearch, game.sim.world, {1, 2}, target, 0, ends));
    }
    state.counters["substituted"] =
        !(game.sim.roster.slots[1].waypoints[game.sim.roster.slots[1].pathLast] == target);
    state.counters["examined"] = game.sim.pathSearch.pathCellsExamined;
}
BENCHMARK_CAPTURE(BM_MoveOrder, Lake, Cell(490, 17, 511))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveOrder, Cave, Cell(499, 3, 515))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveOrder, FarCorner, Cell(1000, -1, 1000))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveOrder, Reachable, Cell(0, 0, 0))->Unit(benchmark::kMillisecond);

// Both units searched plainly to a reachable cell near them: the order as it was without fallback or
// spreading.
void BM_MoveOrder_Baseline(benchmark::State& state) {
    Game& game = orderGame();
    CellPath path{nullptr, -1};
    const Cell target = nearCell(game);
    for (auto _ : state) {
        resetUnits(game);
        for (int i = 1; i <= 2; ++i)
            findPath(path, game.sim.pathSearch, game.sim.world, game.sim.roster.slots[i], target);
        benchmark::DoNotOptimize(path.cells);
    }
    freePath(path);
}
BENCHMARK(BM_MoveOrder_Baseline)->Unit(benchmark::kMillisecond);

// The walkable cell nearest the world's far corner that unit 1 can reach (the top of a column there).
Cell farCorner(Game& game) {
    const World& world = game.sim.world;
    PathRegions* regions = pathRegionsFor(game.sim.pathSearch, world);
    const int32_t home = regions->entryRegion[regionEntry(*regions, Cell(504, 18, 520))];
    Cell c;
    nearestRegionCell(*regions, home, Cell(world.sizeX, world.height, world.sizeZ), {}, c);
    return c;
}

// Both start units ordered to the far corner, or to the air above it (no route: each walks to the
// nearest cell its region has), as the order's tick carries it out; the regions made beforehand, as a
// match makes them. Counters: the moves of unit 1's path and whether it ends on the target.
void BM_FarOrder(benchmark::State& state, bool reachable) {
    Game& game = orderGame();
    const Cell corner = farCorner(game);
    const Cell target = reachable ? corner : Cell(corner.x, game.sim.world.height, corner.z);
    std::vector<Cell> ends;
    for (auto _ : state) {
        resetUnits(game);
        benchmark::DoNotOptimize(
            sendUnits(game.sim.roster, game.sim.pathSearch, game.sim.world, {1, 2}, target, 0, ends));
    }
    state.counters["moves"] = game.sim.roster.slots[1].pathLast;
    state.counters["arrives"] = ends.size() == 2 && (ends[0] == target || ends[1] == target);
    state.counters["listed"] = game.sim.pathSearch.regions->farListed;
}
BENCHMARK_CAPTURE(BM_FarOrder, Corner, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FarOrder, Unreachable, false)->Unit(benchmark::kMillisecond);

// One plain search of the start region: unit 1's, to the node limit, to a cell it never meets.
void BM_FarOrder_Baseline(benchmark::State& state) {
    Game& game = orderGame();
    resetUnits(game);
    CellPath path{nullptr, -1};
    const Cell corner = farCorner(game);
    for (auto _ : state) {
        findPath(path, game.sim.pathSearch, game.sim.world, game.sim.roster.slots[1], corner);
        benchmark::DoNotOptimize(path.cells);
    }
    state.counters["examined"] = game.sim.pathSearch.pathCellsExamined;
    freePath(path);
}
BENCHMARK(BM_FarOrder_Baseline)->Unit(benchmark::kMillisecond);

// Making the regions of the default world, once a match (and again after a change of the true world).
void BM_PathRegions(benchmark::State& state) {
    Game& game = orderGame();
    for (auto _ : state) {
        forgetPathRegions(game.sim.pathSearch);
        benchmark::DoNotOptimize(pathRegionsFor(game.sim.pathSearch, game.sim.world));
    }
    state.counters["cells"] = (double)game.sim.pathSearch.regions->entryY.size();
}
BENCHMARK(BM_PathRegions)->Unit(benchmark::kMillisecond);

// The pass over every column that finds the walkable cells, without the regions' lists and joins.
void BM_PathRegions_Baseline(benchmark::State& state) {
    const World& world = orderGame().sim.world;
    for (auto _ : state) {
        int64_t walkable = 0;
        for (int x = 1; x <= world.sizeX; ++x)
            for (int z = 1; z <= world.sizeZ; ++z) {
                const uint8_t* column = world.worldGrid.cells + cellOffset(world.worldGrid, x, 0, z);
                for (int y = 1; y <= world.height; ++y)
                    walkable += column[y] == Air && isSolid(column[y - 1]);
            }
        benchmark::DoNotOptimize(walkable);
    }
}
BENCHMARK(BM_PathRegions_Baseline)->Unit(benchmark::kMillisecond);

// 64 units on the ground round unit 1's start, all in its region, ordered to a cell some 24 columns
// off: first to the target, then the order's ends spread round it.
struct Army {
    Game game;
    std::vector<Cell> starts;
    std::vector<int32_t> ids;
    Cell target;
};

Army& army() {
    static Army* a = nullptr;
    if (a) return *a;
    a = new Army(); // value-initialised: the game's plain records start zero
    Game& base = orderGame();
    a->game.sim.world = base.sim.world; // shares the grids, which no order writes
    a->target = columnTopCell(base.sim.world, 528, 544);
    const Cell first(504, 18, 520);
    Unit probe{};
    CellPath path{nullptr, -1};
    for (int r = 0; r < 12 && a->starts.size() < 64; ++r)
        for (int x = 504 - r; x <= 504 + r && a->starts.size() < 64; ++x)
            for (int z = 520 - r; z <= 520 + r && a->starts.size() < 64; ++z) {
                if (std::max(std::abs(x - 504), std::abs(z - 520)) != r) continue;
                const Cell c = columnTopCell(base.sim.world, x, z);
                probe.position = c;
                findPath(path, a->game.sim.pathSearch, a->game.sim.world, probe, first);
                if (c == first || (cellWalkable(base.sim.world, c.x, c.y, c.z) && path.last >= 1))
                    a->starts.push_back(c);
            }
    freePath(path);
    resizeRoster(a->game.sim.roster, (int32_t)a->starts.size());
    for (size_t k = 0; k < a->starts.size(); ++k) {
        a->game.sim.roster.slots[k + 1].boxSize = Cell(1, 2, 1);
        a->ids.push_back((int32_t)k + 1);
    }
    return *a;
}

void placeArmy(Army& a) {
    for (size_t k = 0; k < a.starts.size(); ++k) {
        a.game.sim.roster.slots[k + 1].position = a.starts[k];
        a.game.sim.roster.slots[k + 1].pathLast = 0;
    }
}

// The order as the tick carries it out for 64 units.
void BM_MoveOrder64(benchmark::State& state) {
    Army& a = army();
    std::vector<Cell> ends;
    for (auto _ : state) {
        placeArmy(a);
        benchmark::DoNotOptimize(
            sendUnits(a.game.sim.roster, a.game.sim.pathSearch, a.game.sim.world, a.ids, a.target, 0, ends));
    }
    state.counters["units"] = (double)a.ids.size();
    int64_t moves = 0; // walked by the whole order, against the one-by-one order's shortest walks
    for (int32_t i : a.ids) moves += a.game.sim.roster.slots[i].pathLast;
    state.counters["moves"] = (double)moves;
    state.counters["target"] = ends.empty() ? 0 : (double)!!(ends[0] == a.target);
}
BENCHMARK(BM_MoveOrder64)->Name("BM_MoveOrder/64Units")->Unit(benchmark::kMillisecond);

// The 64 sent to the world's far corner, beyond the node limit (beside one plain search of the start
// region, BM_FarOrder_Baseline).
void BM_FarOrder64(benchmark::State& state) {
    Army& a = army();
    const Cell corner = farCorner(orderGame());
    std::vector<Cell> ends;
    for (auto _ : state) {
        placeArmy(a);
        benchmark::DoNotOptimize(
            sendUnits(a.game.sim.roster, a.game.sim.pathSearch, a.game.sim.world, a.ids, corner, 0, ends));
    }
    int64_t moves = 0;
    for (int32_t i : a.ids) moves += a.game.sim.roster.slots[i].pathLast;
    state.counters["moves"] = (double)moves;
    state.counters["target"] = ends.empty() ? 0 : (double)!!(ends[0] == corner);
}
BENCHMARK(BM_FarOrder64)->Name("BM_FarOrder/64Units")->Unit(benchmark::kMillisecond);

// The same order sent unit by unit, each one's nearest free cell searched with the ends before it
// passed over: how orders were carried out before they were searched as a group.
void BM_MoveOrder64_OneByOne(benchmark::State& state) {
    Army& a = army();
    CellPath path{nullptr, -1};
    Unit walker{};
    int64_t moves = 0;
    for (auto _ : state) {
        moves = 0;
        std::vector<Cell> taken;
        for (const Cell& start : a.starts) {
            walker.position = start;
            taken.push_back(findPathOrNearest(path, a.game.sim.pathSearch, a.game.sim.world, walker, a.target, taken));
            moves += path.last;
        }
        benchmark::DoNotOptimize(taken.data());
    }
    state.counters["moves"] = (double)moves;
    freePath(path);
}
BENCHMARK(BM_MoveOrder64_OneByOne)->Name("BM_MoveOrder/64UnitsOneByOne")->Unit(benchmark::kMillisecond);

// What one of the 64 costs alone: its plain search to the target (beside the group's order), and the
// search for the nearest cell that each unit after the first made one by one (the target taken, so its
// whole region; beside the one-by-one order).
void BM_MoveOrder64_Baseline(benchmark::State& state, bool targetTaken) {
    Army& a = army();
    CellPath path{nullptr, -1};
    Unit walker{};
    walker.position = a.starts[1];
    const std::vector<Cell> taken = {a.target};
    for (auto _ : state) {
        if (targetTaken)
            findPathOrNearest(path, a.game.sim.pathSearch, a.game.sim.world, walker, a.target, taken);
        else
            findPath(path, a.game.sim.pathSearch, a.game.sim.world, walker, a.target);
        benchmark::DoNotOptimize(path.cells);
    }
    state.counters["examined"] = a.game.sim.pathSearch.pathCellsExamined;
    freePath(path);
}
BENCHMARK_CAPTURE(BM_MoveOrder64_Baseline, FindPathOfOne, false)->Name("BM_MoveOrder_Baseline/64Units")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveOrder64_Baseline, NearestOfOne, true)->Name("BM_MoveOrder_Baseline/64UnitsOneByOne")->Unit(benchmark::kMillisecond);

} // namespace
