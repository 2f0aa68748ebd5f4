// sim/movement.cpp — the timed steps of the walking units.
#include "sim/movement.h"

#include "geometry/game_time.h"
#include "sim/unit.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// A path longer than the waypoints is cut to its first unitWaypointSlots - 1 moves: the unit walks those,
// and at their end plans on to the path's own end (continueLongWalks), however far it lies.
bool assignPath(Unit& unit, const CellPath& path, int32_t nowMs) {
    if (path.last <= 0) return false;
    const int32_t n = path.last < unitWaypointSlots - 1 ? path.last : unitWaypointSlots - 1;
    for (int32_t i = 0; i <= n; ++i) unit.waypoints[i] = path.cells[i];
    unit.pathLast = n;
    unit.walkGoesOn = n < path.last ? -1 : 0;
    unit.walkGoal = n < path.last ? path.cells[path.last] : Cell{0, 0, 0};
    unit.waypointIndex = 0;
    if (gameMsBetween(unit.stepEndMs, nowMs) > 0) unit.stepEndMs = nowMs;
    return true;
}

// Moves unit i's vision from eye cell `from` to its eye cell now, through its seen set where the roster
// has one; otherwise as a full remove and add.
static void moveUnitVision(UnitRoster& roster, int32_t i, World& world, SightTree& sightTree,
                           const Cell& from) {
    const Cell to = unitEyeCell(roster.slots[i]);
    if (roster.seen && i + 1 < roster.seenCount) {
        visionMove(world, sightTree, roster.seen[i], roster.seen[roster.seenCount - 1], from, to,
                   unitSightRadius);
        return;
    }
    visionRemove(world, sightTree, sightRoot, from, unitSightRadius);
    visionAdd(world, sightTree, sightRoot, to, unitSightRadius);
}

// assignPath keeps every pathLast within the waypoint slots; a larger one still ends at the last slot.
int32_t stepUnits(UnitRoster& roster, World& world, SightTree& sightTree, int32_t nowMs,
                  std::vector<int32_t>* stepped) {
    int32_t moved = 0;
    for (int32_t i = 1; i <= roster.last; ++i) {
        Unit& unit = roster.slots[i];
        if (unit.pathLast <= 0 || gameMsBetween(unit.stepEndMs, nowMs) < 0) continue;
        if (++unit.waypointIndex > unit.pathLast || unit.waypointIndex >= unitWaypointSlots) {
            unit.pathLast = 0;
            unit.waypointIndex = 0;
            continue;
        }
        const Cell from = unitEyeCell(unit);
        unit.stepStartMs = unit.stepEndMs;
        unit.stepEndMs = gameMsAfter(unit.stepEndMs, stepMs);
        unit.previousPosition = unit.position;
        unit.position = unit.waypoints[unit.waypointIndex];
        const int32_t climb = unit.position.y - unit.previousPosition.y;
        if (climb > 0) unit.stepEndMs = gameMsAfter(unit.stepEndMs, climbStepMs * climb);
        moveUnitVision(roster, i, world, sightTree, from);
        if (stepped) stepped->push_back(i);
        moved = -1;
    }
    return moved;
}
