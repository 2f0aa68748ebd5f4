// sim/unit_orders.cpp — move, patrol and stop orders on the roster, and the patrols' turns.
#include "sim/unit_orders.h"

#include "sim/movement.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

Cell restingCell(const Unit& unit) {
    return unit.pathLast > 0 && unit.pathLast < unitWaypointSlots ? unit.waypoints[unit.pathLast]
                                                                  : unit.position;
}

void haltAfterStep(Unit& unit) {
    if (unit.pathLast > 0) unit.pathLast = unit.waypointIndex > 0 ? unit.waypointIndex : 0;
    unit.patrolling = 0;
}

// Units later in the order pass over the cells earlier ones took, and all over where the other units
// stand or are walking to, so that each ends on a cell of its own: the target for the first that can
// reach it, the nearest free ones for the rest.
bool sendUnits(UnitRoster& roster, PathSearch& search, const World& world, const std::vector<int32_t>& ids,
               const Cell& target, int32_t nowMs, std::vector<Cell>& ends) {
    std::vector<uint8_t> ordered((size_t)(roster.last + 1), 0);
    for (int32_t i : ids) ordered[i] = 1;
    std::vector<Cell> taken;
    for (int32_t i = 1; i <= roster.last; ++i)
        if (!ordered[i]) taken.push_back(restingCell(roster.slots[i]));
    CellPath path{nullptr, -1};
    bool reached = false;
    ends.clear();
    for (int32_t i : ids) {
        Unit& unit = roster.slots[i];
        const Cell end = findPathOrNearest(path, search, world, unit, target, taken);
        unit.patrolling = 0;
        if (!assignPath(unit, path, nowMs)) haltAfterStep(unit);
        taken.push_back(end);
        reached = reached || end == target;
        ends.push_back(end);
    }
    freePath(path);
    return reached;
}

bool sendUnitsOnPatrol(UnitRoster& roster, PathSearch& search, const World& world,
                       const std::vector<int32_t>& ids, const Cell& target, int32_t nowMs,
                       std::vector<Cell>& ends) {
    std::vector<Cell> starts;
    for (int32_t i : ids) starts.push_back(roster.slots[i].position);
    const bool reached = sendUnits(roster, search, world, ids, target, nowMs, ends);
    for (size_t k = 0; k < ids.size(); ++k) {
        Unit& unit = roster.slots[ids[k]];
        if (unit.pathLast <= 0) continue;
        unit.patrolling = -1;
        unit.patrolEnds[0] = starts[k];
        unit.patrolEnds[1] = unit.waypoints[unit.pathLast];
    }
    return reached;
}

void stopUnits(UnitRoster& roster, const std::vector<int32_t>& ids) {
    for (int32_t i : ids) haltAfterStep(roster.slots[i]);
}

// A patrol that reaches neither end (cut short by the waypoint slots, or by a world that changed under
// it) heads for the far end again from wherever it stopped.
void turnPatrols(UnitRoster& roster, PathSearch& search, const World& world, int32_t nowMs) {
    CellPath path{nullptr, -1};
    for (int32_t i = 1; i <= roster.last; ++i) {
        Unit& unit = roster.slots[i];
        if (!unit.patrolling || unit.pathLast > 0) continue;
        const Cell next = unit.position == unit.patrolEnds[1] ? unit.patrolEnds[0] : unit.patrolEnds[1];
        findPathOrNearest(path, search, world, unit, next);
        if (!assignPath(unit, path, nowMs)) unit.patrolling = 0;
    }
    freePath(path);
}
