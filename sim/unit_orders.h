// sim/unit_orders.h — what a move, patrol or stop order does to the units it names, and the patrol
// rule that turns a patrolling unit round at either end.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/cell.h"
#include "sim/grid.h"
#include "sim/path_finding.h"
#include "sim/unit.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Where a unit that is not part of an order will be: the end of its walk, or where it stands.
Cell restingCell(const Unit& unit);

// The unit ends its walk at the cell its current step leads to (position); the step itself runs on.
// Its patrol ends.
void haltAfterStep(Unit& unit);

// Sends the units `ids` (roster indices, in that order) towards the world cell `target`: each to the
// target or, when it cannot reach it or another unit has it, to the nearest cell it can reach that no
// other unit stands in or walks to (findPathOrNearest), so units ordered together end side by side. A
// unit sent to where it stands halts after its step. Ends their patrols. `ends` gets, per id, where
// that unit's walk ends, and `noRoute`, when given, whether the target has no route from that unit.
// Returns whether some unit ends on the target itself. Every id must name a slot 1..roster.last.
bool sendUnits(UnitRoster& roster, PathSearch& search, const World& world, const std::vector<int32_t>& ids,
               const Cell& target, int32_t nowMs, std::vector<Cell>& ends,
               std::vector<uint8_t>* noRoute = nullptr);

// sendUnits, and then every unit it moved walks back to where it started and out again, repeating,
// until it is given another order.
bool sendUnitsOnPatrol(UnitRoster& roster, PathSearch& search, const World& world,
                       const std::vector<int32_t>& ids, const Cell& target, int32_t nowMs,
                       std::vector<Cell>& ends, std::vector<uint8_t>* noRoute = nullptr);

// Every unit of `ids` finishes the step it is in and halts; patrols end. A unit whose halt is a cell
// another unit rests on or is going to rest on walks on along its path to the first cell no other unit
// has (at the latest its path's end), so no two idle units ever share a cell.
void stopUnits(UnitRoster& roster, const std::vector<int32_t>& ids);

// After the units' steps: every patrolling unit that has come to a halt is sent to the other end of its
// patrol; one that cannot walk anywhere ends its patrol.
void turnPatrols(UnitRoster& roster, PathSearch& search, const World& world, int32_t nowMs);

// Every idle unit whose walk was cut to its waypoints gets the next part of it, towards walkGoal (or the
// nearest cell it can reach); one that cannot go on stops going on. Before turnPatrols in a tick, so a
// patrol turns only at its ends.
void continueLongWalks(UnitRoster& roster, PathSearch& search, const World& world, int32_t nowMs);
