// sim/movement.h — walking units along their paths one cell per timed step, their vision with them.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/grid.h"
#include "sim/path_finding.h"
#include "sim/unit.h"
#include "sim/vision.h"

// ---------------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------------

constexpr int32_t stepMs = 100;     // a level step or a descent
constexpr int32_t climbStepMs = 50; // added for each level a step climbs

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// A move order for one unit. A found path (last index n > 0) becomes its waypoints 0..n with
// pathLast n and waypointIndex 0, and a stepEndMs in the past is raised to nowMs, so that a unit in the
// middle of a step finishes it first and the new path starts where that step ends. A path with last
// index 0 leaves the unit as it was. Returns whether the unit took the path.
bool assignPath(Unit& unit, const CellPath& path, int32_t nowMs);

// Moves every walking unit whose step has ended (nowMs >= stepEndMs) to its next waypoint, at most one
// step per unit per call; a unit past its last waypoint becomes idle instead. The next step starts at
// the old stepEndMs, not at nowMs, so a late frame does not stretch the schedule: the unit catches up
// one step per call. Each step moves the unit's vision from its old eye cell to the new one: the
// world ends as a remove at the old cell and an add at the new one leave it, but through the roster's
// seen sets only the new sight lines are walked. Returns -1 when any unit moved to a new cell, else 0;
// `stepped`, when given, gets the index of each unit that began a step, in index order.
int32_t stepUnits(UnitRoster& roster, World& world, SightTree& sightTree, int32_t nowMs,
                  std::vector<int32_t>* stepped = nullptr);
