// tests/sim/world_change_fixture.h — small matches for the world's changes, and the check that every
// change leaves the viewer counts and the known world as a fresh walk of every unit would.
#pragma once

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>

#include "sim/path_finding.h"
#include "sim/simulation.h"
#include "sim/world_change.h"
#include "tests/sim/unit_world_fixture.h"

// A match on a flat world whose layers 1..floorTop are Stone, no units yet; freed with the record.
struct SmallMatch {
    SmallMatch(int sizeX, int sizeZ, int height, int floorTop) {
        makeFlatWorld(sim.world, sizeX, sizeZ, height, floorTop);
        sim.sightTree = ensureSightTree();
        startSimulationAt(sim, 0);
    }
    SmallMatch(const SmallMatch&) = delete;
    SmallMatch& operator=(const SmallMatch&) = delete;
    ~SmallMatch() {
        resizeRoster(sim.roster, -1);
        releasePathTables(sim.pathSearch);
        freeWorld(sim.world);
    }
    // Units standing at `cells`, ids 1.., of side 0, their vision added.
    void placeUnits(const std::vector<Cell>& cells) {
        useUnits(sim.roster, (int)cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            Unit& u = sim.roster.slots[i + 1];
            u.position = cells[i];
            visionAdd(sim.world, sim.sightTree, sightRoot, unitEyeCell(u), unitSightRadius);
        }
    }
    // Sets every cell of the box to `code` through setCell.
    void setBox(const Cell& a, const Cell& b, uint8_t code) {
        for (int x = a.x; x <= b.x; ++x)
            for (int y = a.y; y <= b.y; ++y)
                for (int z = a.z; z <= b.z; ++z) setCell(sim, Cell(x, y, z), code);
    }
    // One tick with the commands, stamped for it.
    std::vector<SimEvent> tick(std::vector<SimCommand> commands = {}) {
        for (SimCommand& c : commands) c.tick = sim.tick + 1;
        return simTick(sim, commands);
    }
    SimCommand move(int32_t id, const Cell& target) { return {0, 0, CommandKind::Move, {id}, target}; }
    int32_t viewers(const Cell& c) const { return blockAt(sim.world.visitGrid, c); }
    uint8_t known(const Cell& c) const { return knownAt(sim.world, c.x, c.y, c.z); }

    Simulation sim = {};
};

// The viewer counts equal those of fresh grids over the same true world walked once by every unit's
// vision, cell for cell; every cell seen now reads its true code in the known world; the running sums
// are the grids' own; and every unit stands in an open cell with something under it (not air). "" when all holds, else
// the first fault.
inline std::string visionFault(Simulation& sim) {
    World& world = sim.world;
    World fresh = {};
    fresh.sizeX = world.sizeX;
    fresh.sizeZ = world.sizeZ;
    fresh.height = world.height;
    createGrid(fresh.worldGrid, fresh, GridPages::Small);
    createGrid(fresh.knownGrid, fresh, GridPages::Small);
    createGrid(fresh.visitGrid, fresh, GridPages::Small);
    std::memcpy(fresh.worldGrid.cells, world.worldGrid.cells, world.worldGrid.byteCount);
    std::string fault;
    int x0 = world.sizeX + 1, x1 = 0, z0 = world.sizeZ + 1, z1 = 0;
    for (int32_t i = 1; i <= sim.roster.last; ++i) {
        const Unit& u = sim.roster.slots[i];
        visionAdd(fresh, sim.sightTree, sightRoot, unitEyeCell(u), unitSightRadius);
        x0 = std::min(x0, u.position.x - sightReach), x1 = std::max(x1, u.position.x + sightReach);
        z0 = std::min(z0, u.position.z - sightReach), z1 = std::max(z1, u.position.z + sightReach);
        const Cell below = u.position - Cell(0, 1, 0);
        if (isSolid(blockAt(world.worldGrid, u.position)) || blockAt(world.worldGrid, below) == Air)
            fault = "unit " + std::to_string(i) + " does not stand at " + toText(u.position);
    }
    if (fault.empty() && std::memcmp(fresh.visitGrid.cells, world.visitGrid.cells, world.visitGrid.byteCount))
        for (size_t at = 0; at < world.visitGrid.byteCount && fault.empty(); ++at)
            if (fresh.visitGrid.cells[at] != world.visitGrid.cells[at])
                fault = "viewer count at offset " + std::to_string(at) + " is " +
                        std::to_string(world.visitGrid.cells[at]) + ", afresh " +
                        std::to_string(fresh.visitGrid.cells[at]);
    for (int x = std::max(x0, 0); x <= std::min(x1, world.sizeX + 1) && fault.empty(); ++x)
        for (int z = std::max(z0, 0); z <= std::min(z1, world.sizeZ + 1) && fault.empty(); ++z)
            for (int y = 0; y <= world.height + 1 && fault.empty(); ++y)
                if (blockAt(fresh.visitGrid, x, y, z) && knownAt(world, x, y, z) != knownAt(fresh, x, y, z))
                    fault = "known code of seen " + toText(Cell(x, y, z)) + " is " +
                            std::to_string(knownAt(world, x, y, z));
    const uint64_t knownSum = world.knownSum, viewerSum = world.viewerSum;
    recountWorldSums(world);
    if (fault.empty() && (knownSum != world.knownSum || viewerSum != world.viewerSum))
        fault = "the running sums are not the grids'";
    freeWorld(fresh);
    return fault;
}
