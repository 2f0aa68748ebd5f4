// bench/orders_bench.cpp — a move order for both start units to the hardest targets of the default
// world, where the nearest-cell search runs through the whole region they can walk, beside two plain
// searches to a near, reachable cell.
//   ./bench/benchmarks --benchmark_filter=BM_MoveOrder
#include <benchmark/benchmark.h>

#include "app/game_state.h"
#include "app/orders.h"
#include "sim/order_targets.h"
#include "sim/path_finding.h"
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

} // namespace
