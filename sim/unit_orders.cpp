// sim/unit_orders.cpp — move, patrol and stop orders on the roster, and the patrols' turns.
#include "sim/unit_orders.h"

#include <unordered_map>

#include "sim/group_paths.h"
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

// Every unit passes over where the other units stand or are walking to, and over the ends of the
// units before it in the order, so that each ends on a cell of its own: the target for the first that
// can reach it, the nearest free ones for the rest (findGroupPaths).
bool sendUnits(UnitRoster& roster, PathSearch& search, const World& world, const std::vector<int32_t>& ids,
               const Cell& target, int32_t nowMs, std::vector<Cell>& ends, std::vector<uint8_t>* noRoute) {
    std::vector<uint8_t> ordered((size_t)(roster.last + 1), 0);
    for (int32_t i : ids) ordered[i] = 1;
    std::vector<Cell> taken, starts;
    for (int32_t i = 1; i <= roster.last; ++i)
        if (!ordered[i]) taken.push_back(restingCell(roster.slots[i]));
    for (int32_t i : ids) starts.push_back(roster.slots[i].position);
    std::vector<CellPath> paths;
    findGroupPaths(paths, ends, search, world, starts, target, taken, noRoute);
    bool reached = false;
    for (size_t k = 0; k < ids.size(); ++k) {
        Unit& unit = roster.slots[ids[k]];
        unit.patrolling = 0;
        if (!assignPath(unit, paths[k], nowMs)) haltAfterStep(unit);
        reached = reached || ends[k] == target;
        freePath(paths[k]);
    }
    return reached;
}

bool sendUnitsOnPatrol(UnitRoster& roster, PathSearch& search, const World& world,
                       const std::vector<int32_t>& ids, const Cell& target, int32_t nowMs,
                       std::vector<Cell>& ends, std::vector<uint8_t>* noRoute) {
    std::vector<Cell> starts;
    for (int32_t i : ids) starts.push_back(roster.slots[i].position);
    const bool reached = sendUnits(roster, search, world, ids, target, nowMs, ends, noRoute);
    for (size_t k = 0; k < ids.size(); ++k) {
        Unit& unit = roster.slots[ids[k]];
        if (unit.pathLast <= 0) continue;
        unit.patrolling = -1;
        unit.patrolEnds[0] = starts[k];
        unit.patrolEnds[1] = unit.waypoints[unit.pathLast];
    }
    return reached;
}

namespace {

// A cell of the grid as one number: every coordinate lies within the grid and its ring, below 2^21.
uint64_t cellKey(const Cell& c) {
    return (uint64_t)(uint32_t)c.x << 42 | (uint64_t)(uint32_t)c.y << 21 | (uint64_t)(uint32_t)c.z;
}

// How many units rest on, or are going to rest on, each cell.
std::unordered_map<uint64_t, int32_t> restingCounts(const UnitRoster& roster) {
    std::unordered_map<uint64_t, int32_t> counts;
    for (int32_t i = 1; i <= roster.last; ++i) counts[cellKey(restingCell(roster.slots[i]))]++;
    return counts;
}

} // namespace

// The path's end was free when the unit was ordered, and later orders pass over it, so walking on
// always finds a cell of its own; stopping on the first one keeps two idle units off one cell, which
// the save check refuses. Units stopped earlier in the same order count where they now halt.
void stopUnits(UnitRoster& roster, const std::vector<int32_t>& ids) {
    std::unordered_map<uint64_t, int32_t> counts = restingCounts(roster);
    for (int32_t i : ids) {
        Unit& unit = roster.slots[i];
        unit.walkGoesOn = 0; // a stop ends a long walk too: nothing plans on from the halt
        unit.walkGoal = Cell{0, 0, 0};
        counts[cellKey(restingCell(unit))]--;
        const int32_t oldLast = unit.pathLast;
        haltAfterStep(unit);
        if (oldLast > 0 && oldLast < unitWaypointSlots && unit.waypointIndex >= 0 &&
            unit.waypointIndex <= oldLast) {
            int32_t halt = unit.waypointIndex; // the cell the step in progress leads to; 0 before the first
            while (halt < oldLast && counts[cellKey(unit.waypoints[halt])] > 0) ++halt;
            unit.pathLast = halt;
        }
        counts[cellKey(restingCell(unit))]++;
    }
}

// A walk whose path was cut to the waypoints plans on from where the cut left it; a walk that cannot
// go on (the world changed under it) ends where it stands.
void continueLongWalks(UnitRoster& roster, PathSearch& search, const World& world, int32_t nowMs) {
    CellPath path{nullptr, -1};
    for (int32_t i = 1; i <= roster.last; ++i) {
        Unit& unit = roster.slots[i];
        if (!unit.walkGoesOn || unit.pathLast > 0) continue;
        findPathOrNearest(path, search, world, unit, unit.walkGoal);
        if (!assignPath(unit, path, nowMs)) {
            unit.walkGoesOn = 0;
            unit.walkGoal = Cell{0, 0, 0};
        }
    }
    freePath(path);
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
