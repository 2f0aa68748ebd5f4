// sim/mission_start.h — a whole mission as its file describes it, and the match it starts: the world
// made from the generator's parameters, the sides' units placed, the rules taken in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/cell.h"
#include "sim/mission.h"

struct Simulation;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct MissionUnit {
    int32_t side; // 0..sideCount - 1
    Cell cell;    // the unit's lowest cell; it stands there, two cells tall
};

// What the generator is given: generateTerrain's sizes and heights.
struct MissionWorld {
    int32_t sizeX, sizeZ, height;  // cells
    int32_t low, waterLevel, high; // levels of the landscape, in cells from the bottom
};

struct MissionDefinition {
    std::string title;
    std::string briefing; // lines joined by '\n'
    MissionWorld world;
    std::vector<MissionUnit> units; // unit ids 1, 2, ... in this order
    MissionRules rules;
    std::string solution;  // file name of the solution replay, beside the mission; empty for none
    int32_t solutionTick;  // the tick the solution wins at
    uint64_t solutionHash; // the state hash after that tick
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Makes the mission's match in `sim`: its world generated anew, the region about its middle explored as a
// new game's is, the units placed with their vision, the tick counter at 0 (game
// time 0) and the rules started. The sight tree must be built. False with a one-line message when the
// world cannot be had or a unit's cell lies outside it; the simulation is then not to be played.
bool startMission(Simulation& sim, const MissionDefinition& mission, std::string& message);
