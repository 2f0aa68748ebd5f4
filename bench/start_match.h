// bench/start_match.h — the start world explored, with idle units standing close together: the match
// the simulation's benchmarks measure.
#pragma once

#include <memory>

#include "sim/exploration.h"
#include "sim/order_targets.h"
#include "sim/path_finding.h"
#include "sim/simulation.h"
#include "sim/terrain.h"

// A new match on the start world, explored, with up to `unitCount` idle units of side 0, one on each
// walkable cell two apart of the square from (lo, lo) to below (hi, hi), their vision added, at tick 0.
// Generating the world takes about a second.
inline std::unique_ptr<Simulation> makeStartMatch(int32_t unitCount, int lo, int hi) {
    std::unique_ptr<Simulation> sim(new Simulation{});
    World& world = sim->world;
    world.sizeX = world.sizeZ = 1024;
    world.height = 40;
    generateTerrain(world, 14, 17, 25);
    floodReveal(world, Cell(512, 24, 512), 4096);
    floodToFog(world, Cell(512, 24, 512), 4096);
    buildSightTree(sim->sightTree);
    resizeRoster(sim->roster, unitCount);
    int32_t placed = 0;
    for (int z = lo; z < hi && placed < unitCount; z += 2)
        for (int x = lo; x < hi && placed < unitCount; x += 2) {
            const Cell top = columnTopCell(world, x, z);
            if (!cellWalkable(world, top.x, top.y, top.z)) continue;
            Unit& u = sim->roster.slots[++placed];
            u.position = top;
            u.boxSize = Cell(1, 2, 1);
            u.maxHealth = u.health = 100;
            visionAdd(world, sim->sightTree, sightRoot, unitEyeCell(u), unitSightRadius);
        }
    sim->roster.last = placed;
    startSimulationAt(*sim, 0);
    return sim;
}
