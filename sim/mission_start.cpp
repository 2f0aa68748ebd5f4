// sim/mission_start.cpp — a mission's match made from its description.
#include "sim/mission_start.h"

#include "sim/exploration.h"
#include "sim/simulation.h"
#include "sim/terrain.h"
#include "sim/unit.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The unit's two cells must lie inside the world, so that its eye and every step stay off the ring.
static bool unitFits(const World& w, const MissionUnit& u) {
    const MissionBox box = {u.cell, Cell(u.cell.x, u.cell.y + 1, u.cell.z)};
    return boxInWorld(box, w.sizeX, w.height, w.sizeZ);
}

bool startMission(Simulation& sim, const MissionDefinition& mission, std::string& message) {
    resizeRoster(sim.roster, -1);
    releasePathTables(sim.pathSearch);
    freeWorld(sim.world);
    sim.mission = MissionPlay{};
    sim.world.sizeX = mission.world.sizeX;
    sim.world.sizeZ = mission.world.sizeZ;
    sim.world.height = mission.world.height;
    generateTerrain(sim.world, mission.world.low, mission.world.waterLevel, mission.world.high);
    if (!sim.world.worldGrid.cells || !sim.world.knownGrid.cells || !sim.world.visitGrid.cells) {
        message = "the mission's world of " + std::to_string(mission.world.sizeX) + " x " +
                  std::to_string(mission.world.sizeZ) + " x " + std::to_string(mission.world.height) +
                  " cells cannot be made";
        return false;
    }
    for (const MissionUnit& u : mission.units)
        if (!unitFits(sim.world, u)) {
            message = "the mission's unit at " + toText(u.cell) + " does not fit in its world";
            return false;
        }
    // The same explored sphere as a new game's, about the world's middle (in the start world the very
    // same cells), cut to fog before the units' own vision goes in.
    const Cell from(sim.world.sizeX / 2, sim.world.height * 3 / 5, sim.world.sizeZ / 2);
    floodReveal(sim.world, from, 4096);
    floodToFog(sim.world, from, 4096);
    resizeRoster(sim.roster, (int32_t)mission.units.size());
    if (sim.roster.last < (int32_t)mission.units.size()) {
        message = "no memory for the mission's units";
        return false;
    }
    for (size_t k = 0; k < mission.units.size(); ++k) {
        Unit& u = sim.roster.slots[k + 1];
        u.position = mission.units[k].cell;
        u.boxSize = Cell(1, 2, 1);
        u.maxHealth = u.health = 100;
        u.side = mission.units[k].side;
        visionAdd(sim.world, sim.sightTree, sightRoot, unitEyeCell(u), unitSightRadius);
    }
    startSimulationAt(sim, 0);
    startMissionPlay(sim.mission, mission.rules);
    return true;
}
