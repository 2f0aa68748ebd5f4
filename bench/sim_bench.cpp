// The simulation's tick and its state hash on the start world, with 2 and with 256 units patrolling
// at once, so that every unit walks throughout.
//   ./bench/benchmarks --benchmark_filter='BM_SimTick|BM_StateHash'
// BM_SimTick's baseline is the bare rules a frame once ran (the steps and the patrols' turns, no
// commands, no events); BM_StateHash's hashes the units alone, without the tick, time and world sums.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "bench/start_match.h"
#include "sim/exploration.h"
#include "sim/movement.h"
#include "sim/order_targets.h"
#include "sim/simulation.h"
#include "sim/state_hash.h"
#include "sim/terrain.h"
#include "sim/unit_orders.h"

namespace {

// The start world, explored, made once and copied into every match (the grids are shared by no match:
// each generates its own, which costs a second and is done once per unit count).
std::unique_ptr<Simulation> makeMatch(int32_t unitCount) {
    std::unique_ptr<Simulation> sim = makeStartMatch(unitCount, 480, 560);
    const World& world = sim->world;
    const int32_t placed = sim->roster.last;
    // Each patrols twelve columns east and back.
    std::vector<SimCommand> patrols;
    for (int32_t i = 1; i <= placed; ++i) {
        const Cell& p = sim->roster.slots[i].position;
        patrols.push_back({1, 0, CommandKind::Patrol, {i}, columnTopCell(world, p.x + 12, p.z)});
    }
    simTick(*sim, patrols);
    for (int k = 0; k < 40; ++k) simTick(*sim, {}); // past the first steps, into the steady walk
    return sim;
}

Simulation& matchOf(int32_t unitCount) {
    static std::map<int32_t, std::unique_ptr<Simulation>> matches;
    std::unique_ptr<Simulation>& m = matches[unitCount];
    if (!m) m = makeMatch(unitCount);
    return *m;
}

void reportWalkers(benchmark::State& state, const Simulation& sim) {
    int32_t walking = 0;
    for (int32_t i = 1; i <= sim.roster.last; ++i) walking += sim.roster.slots[i].pathLast > 0;
    state.counters["units"] = (double)sim.roster.last;
    state.counters["walking"] = (double)walking;
}

void BM_SimTick(benchmark::State& state) {
    Simulation& sim = matchOf((int32_t)state.range(0));
    const std::vector<SimCommand> none;
    int64_t steps = 0;
    for (auto _ : state) {
        const std::vector<SimEvent> events = simTick(sim, none);
        for (const SimEvent& e : events) steps += e.kind == SimEventKind::UnitStepped;
    }
    reportWalkers(state, sim);
    state.counters["steps/tick"] = (double)steps / (double)state.iterations();
}
BENCHMARK(BM_SimTick)->Arg(2)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_SimTick_Baseline(benchmark::State& state) {
    Simulation& sim = matchOf((int32_t)state.range(0));
    for (auto _ : state) {
        sim.timeMs += tickMs;
        benchmark::DoNotOptimize(stepUnits(sim.roster, sim.world, sim.sightTree, sim.timeMs));
        turnPatrols(sim.roster, sim.pathSearch, sim.world, sim.timeMs);
    }
    reportWalkers(state, sim);
}
BENCHMARK(BM_SimTick_Baseline)->Arg(2)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_StateHash(benchmark::State& state) {
    Simulation& sim = matchOf((int32_t)state.range(0));
    simTick(sim, {});
    for (auto _ : state) benchmark::DoNotOptimize(stateHash(sim));
}
BENCHMARK(BM_StateHash)->Arg(2)->Arg(256);

void BM_StateHash_Baseline(benchmark::State& state) {
    Simulation& sim = matchOf((int32_t)state.range(0));
    simTick(sim, {});
    for (auto _ : state) benchmark::DoNotOptimize(unitsHash(sim.roster));
}
BENCHMARK(BM_StateHash_Baseline)->Arg(2)->Arg(256);

} // namespace
