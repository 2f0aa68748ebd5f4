// tests/sim/match_fixture.h — a small match of two sides and a seeded random command log for it.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "sim/order_targets.h"
#include "sim/path_finding.h"
#include "sim/simulation.h"
#include "sim/state_hash.h"
#include "tests/sim/world_fixture.h"

constexpr int matchUnitsPerSide = 3;

// Makes `sim` a match on a generated 64 x 64 x 40 world, explored around its middle, with three units
// of side 0 and three of side 1 standing on the ground with their vision, at tick 0: the same to the
// byte every time. The sight tree is copied in. Frees what the record held before.
inline void setUpTestMatch(Simulation& sim) {
    resizeRoster(sim.roster, -1);
    releasePathTables(sim.pathSearch);
    freeWorld(sim.world);
    sim.worldChanges.clear();
    sim.world.sizeX = sim.world.sizeZ = 64;
    sim.world.height = 40;
    generateTerrainInSlabs(sim.world, 14, 17, 25, 1);
    floodReveal(sim.world, Cell(32, 24, 32), 4096);
    floodToFog(sim.world, Cell(32, 24, 32), 4096);
    sim.sightTree = ensureSightTree();
    resizeRoster(sim.roster, 2 * matchUnitsPerSide);
    for (int32_t i = 1; i <= sim.roster.last; ++i) {
        Unit& u = sim.roster.slots[i];
        const int x = 20 + 4 * i, z = i <= matchUnitsPerSide ? 24 : 40;
        u.position = columnTopCell(sim.world, x, z);
        u.boxSize = Cell(1, 2, 1);
        u.maxHealth = u.health = 100;
        u.side = i <= matchUnitsPerSide ? 0 : 1;
        visionAdd(sim.world, sim.sightTree, sightRoot, unitEyeCell(u), unitSightRadius);
    }
    startSimulationAt(sim, 0);
}

// Frees what setUpTestMatch made.
inline void releaseTestMatch(Simulation& sim) {
    resizeRoster(sim.roster, -1);
    releasePathTables(sim.pathSearch);
    freeWorld(sim.world);
    sim.sightTree = SightTree{};
}

// About one command every `meanGap` ticks over ticks 1..tickCount, from both sides and of every kind:
// mostly moves and patrols of one to three of the side's own units to the top of a random column, now
// and then a stop, a command naming the other side's unit or an impossible target (refused).
inline std::vector<SimCommand> randomCommandLog(uint32_t seed, int32_t tickCount, int32_t meanGap = 10) {
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<SimCommand> log;
    for (int32_t tick = 1; tick <= tickCount; ++tick) {
        if (pick(1, meanGap) != 1) continue;
        SimCommand c{tick, pick(0, 1), CommandKind::Move, {}, Cell(pick(1, 64), pick(10, 30), pick(1, 64))};
        const int kind = pick(0, 9);
        c.kind = kind < 5 ? CommandKind::Move : kind < 8 ? CommandKind::Patrol : CommandKind::Stop;
        const int first = c.side * matchUnitsPerSide + 1;
        for (int k = pick(1, 3); k > 0; --k) {
            const int32_t id = first + pick(0, matchUnitsPerSide - 1);
            bool named = false;
            for (int32_t u : c.units) named = named || u == id;
            if (!named) c.units.push_back(id);
        }
        if (pick(0, 19) == 0) c.units.push_back(c.side ? 1 : matchUnitsPerSide + 1); // the other side's
        if (pick(0, 19) == 0) c.target.y = 45;                                       // above the world
        log.push_back(c);
    }
    return log;
}

// Runs the log over ticks 1..tickCount in one go, without a window; the hash after each tick.
inline std::vector<uint64_t> runLogWithoutWindow(Simulation& sim, const std::vector<SimCommand>& log,
                                                 int32_t tickCount) {
    std::vector<uint64_t> hashes;
    size_t next = 0;
    for (int32_t tick = 1; tick <= tickCount; ++tick) {
        std::vector<SimCommand> now;
        while (next < log.size() && log[next].tick == tick) now.push_back(log[next++]);
        simTick(sim, now);
        hashes.push_back(stateHash(sim));
    }
    return hashes;
}
