// sim/camp.h — each side's camp: where it stands, its rally point and the workers it trains.
//
// A camp is a record of its own, 2 x 2 x 2 cells on level ground. Its cells are held in the true world
// by a code of their own (Camp: solid, opaque, not to be dug), set through setCell when the camp is put
// down, so that paths go round it and sight stops at it with no rule of their own, and saves and replays
// carry them as changes of the world.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/cell.h"
#include "sim/commands.h"

struct Simulation;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr uint8_t campCode = 10;           // the true world's code of a camp's cells (solid, never dug)
constexpr int32_t campSpan = 2;            // cells per axis
constexpr int32_t maxUnitsPerSide = 64;    // trained units beyond it are refused (Refusal::UnitCap)
constexpr int32_t maxTrainQueue = 5;       // workers waiting at one camp, the one in training included
constexpr int32_t trainMs = 10000;         // game ms to train one worker
constexpr int32_t trainStone = 3;          // the stock one worker costs, paid when it is queued
constexpr int32_t trainWood = 2;

struct Camp {
    int32_t present;   // truth value: the side has a camp; all else is meaningless without it
    Cell corner;       // its lowest cell with the smallest x and z; it takes corner .. corner + (1, 1, 1)
    Cell rally;        // where a trained worker walks (or the nearest cell it can reach)
    int32_t queued;    // workers waiting, 0..maxTrainQueue; the first is in training
    int32_t doneAtMs;  // game ms at which the first is trained; meaningful while queued > 0
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Puts a camp for every side that has units at the first level 2 x 2 patch of ground 3 to 8 columns from
// its first unit (nearest first, in a fixed order), free of units, with its rally point in front of it.
// A side whose units have no such patch nearby gets none. For the start of a match.
void setUpCamps(Simulation& sim);

// Whether cell c is one of a camp's cells.
bool inCamp(const Camp& camp, const Cell& c);

// The reason a Train or Rally command would be refused (its side and tick checked): no camp, a full
// queue, the side's units and queue at the cap, a stock short of the cost; Refusal::None otherwise.
Refusal campRefusal(const Simulation& sim, const SimCommand& command);

// Carries out a Train (pays and queues one worker) or Rally (moves the rally point) command.
void carryOutCampCommand(Simulation& sim, const SimCommand& command);

// One tick of the camps, after the work and before the steps: a trained worker appears on a free cell
// next to its camp with the next id and its vision, and walks to the rally point (a UnitTrained event);
// with no free cell it waits for one.
void runCamps(Simulation& sim, std::vector<SimEvent>& events);

// The number of units of the side in the roster.
int32_t unitsOfSide(const Simulation& sim, int32_t side);
