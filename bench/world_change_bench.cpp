// One change of the true world on the start world, with all its fan-out: the cell dug (or put back)
// beside 8 units whose sight covers it, and a cell far from every unit.
//   ./bench/benchmarks --benchmark_filter='BM_SetCell|BM_DigDrag'
// BM_SetCell's baseline is one unit's plain vision remove and add, what the fan-out repeats for each
// unit in range; BM_SetCellFarAway's is the bare write of the cell and its hash sum. BM_DigDrag is the
// tick of a drag over a row of 30 blocks (30 dig commands naming the 8 units, each checked by a search
// from them) beside the tick of one move of the 8.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/start_match.h"
#include "sim/world_change.h"

#include <vector>

namespace {

// The start world explored, with 8 idle units on walkable cells two apart around the start region's
// middle, their vision added. Made once.
Simulation& startMatch() {
    static std::unique_ptr<Simulation> sim;
    if (!sim) sim = makeStartMatch(8, 504, 530);
    return *sim;
}

// A cell seen by every unit: the floor under the middle of their block, which none stands on.
Cell coveredCell(const Simulation& sim) {
    const Cell top = columnTopCell(sim.world, 511, 511);
    return top - Cell(0, 1, 0);
}

// Digs the cell and puts it back by turns, so that every iteration is one change; the change list is
// emptied now and then, as no game makes millions of changes.
void changeByTurns(benchmark::State& state, Simulation& sim, const Cell& c) {
    const uint8_t original = blockAt(sim.world.worldGrid, c);
    bool dug = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(setCell(sim, c, dug ? original : (uint8_t)Air));
        dug = !dug;
        if (sim.worldChanges.size() > 65536) sim.worldChanges.clear();
    }
    if (dug) setCell(sim, c, original);
    int32_t inRange = 0;
    for (int32_t i = 1; i <= sim.roster.last; ++i) inRange += sightCouldReach(unitEyeCell(sim.roster.slots[i]), c);
    state.counters["units"] = (double)sim.roster.last;
    state.counters["in_range"] = (double)inRange;
}

void BM_SetCell(benchmark::State& state) {
    Simulation& sim = startMatch();
    changeByTurns(state, sim, coveredCell(sim));
}
BENCHMARK(BM_SetCell)->Unit(benchmark::kMicrosecond);

void BM_SetCell_Baseline(benchmark::State& state) {
    Simulation& sim = startMatch();
    const Cell eye = unitEyeCell(sim.roster.slots[1]);
    for (auto _ : state) {
        visionRemove(sim.world, sim.sightTree, sightRoot, eye, unitSightRadius);
        visionAdd(sim.world, sim.sightTree, sightRoot, eye, unitSightRadius);
    }
}
BENCHMARK(BM_SetCell_Baseline)->Unit(benchmark::kMicrosecond);

void BM_SetCellFarAway(benchmark::State& state) {
    Simulation& sim = startMatch();
    changeByTurns(state, sim, columnTopCell(sim.world, 200, 800) - Cell(0, 1, 0));
}
BENCHMARK(BM_SetCellFarAway);

void BM_SetCellFarAway_Baseline(benchmark::State& state) {
    Simulation& sim = startMatch();
    const Cell c = columnTopCell(sim.world, 200, 800) - Cell(0, 1, 0);
    const ptrdiff_t at = cellOffset(sim.world.worldGrid, c.x, c.y, c.z);
    const uint8_t original = sim.world.worldGrid.cells[at];
    for (auto _ : state) {
        const uint8_t old = sim.world.worldGrid.cells[at], code = old == original ? (uint8_t)Air : original;
        sim.world.worldGrid.cells[at] = code;
        sim.world.changeSum += (uint64_t)((int64_t)code - old) * cellWeight(at);
        benchmark::DoNotOptimize(sim.world.changeSum);
    }
    sim.world.worldGrid.cells[at] = original;
}
BENCHMARK(BM_SetCellFarAway_Baseline);

// The 30 blocks under a row of columns among the units, marked and (in the next, untimed tick) taken
// back, so that every iteration marks them afresh.
void BM_DigDrag(benchmark::State& state) {
    Simulation& sim = startMatch();
    std::vector<int32_t> all;
    for (int32_t i = 1; i <= sim.roster.last; ++i) all.push_back(i);
    std::vector<SimCommand> digs, cancels;
    for (int x = 500; x < 530; ++x) {
        const Cell block = columnTopCell(sim.world, x, 533) - Cell(0, 1, 0);
        digs.push_back({0, 0, CommandKind::Dig, all, block});
        cancels.push_back({0, 0, CommandKind::CancelMark, {}, block});
    }
    for (auto _ : state) {
        for (SimCommand& c : digs) c.tick = sim.tick + 1;
        benchmark::DoNotOptimize(simTick(sim, digs));
        state.PauseTiming();
        state.counters["marks"] = (double)sim.work.marks.size();
        for (SimCommand& c : cancels) c.tick = sim.tick + 1;
        simTick(sim, cancels);
        simTick(sim, {{sim.tick + 1, 0, CommandKind::Stop, all, Cell{}}});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DigDrag)->Unit(benchmark::kMillisecond);

void BM_DigDrag_Baseline(benchmark::State& state) {
    Simulation& sim = startMatch();
    std::vector<int32_t> all;
    for (int32_t i = 1; i <= sim.roster.last; ++i) all.push_back(i);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            simTick(sim, {{sim.tick + 1, 0, CommandKind::Move, all, columnTopCell(sim.world, 515, 533)}}));
        state.PauseTiming();
        simTick(sim, {{sim.tick + 1, 0, CommandKind::Stop, all, Cell{}}});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DigDrag_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
