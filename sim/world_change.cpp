// sim/world_change.cpp — setCell and its fan-out.
#include "sim/world_change.h"

#include <cstdlib>

#include "sim/camp.h"
#include "sim/path_finding.h"
#include "sim/simulation.h"
#include "sim/unit_orders.h"
#include "sim/vision.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool settableCode(uint8_t code) {
    return code == Air || code == Earth || code == Grass || code == Water || code == Trunk || code == Leaves ||
           code == Stone || code == campCode;
}

// A walk expands cells within the radius and sees their children, each one step (at most √3 cells)
// further out; so no seen cell lies beyond radius + 2, and none beyond the tree's linked cube.
bool sightCouldReach(const Cell& eye, const Cell& c) {
    const Cell d = c - eye;
    if (std::abs(d.x) > sightLinkedReach || std::abs(d.y) > sightLinkedReach || std::abs(d.z) > sightLinkedReach)
        return false;
    const int64_t reach = (int64_t)unitSightRadius + 2;
    return (int64_t)d.x * d.x + (int64_t)d.y * d.y + (int64_t)d.z * d.z <= reach * reach;
}

namespace {

bool interior(const World& world, const Cell& c) {
    return c.x >= 1 && c.x <= world.sizeX && c.y >= 1 && c.y <= world.height && c.z >= 1 && c.z <= world.sizeZ;
}

// The unit standing on c's top (its floor was c) drops through every open cell to the first floor
// below, or to layer 1; one that lands where it cannot stand (in water) is put on the nearest cell of
// fewest moves from there that it can. Its walk, if any, is left for the replanning that follows.
bool fallIfFloorGone(Unit& unit, const World& world, PathSearch& search, const Cell& c) {
    if (!(unit.position == c + Cell(0, 1, 0)) || isSolid(blockAt(world.worldGrid, c))) return false;
    Cell p = unit.position;
    while (p.y > 1 && !isSolid(blockAt(world.worldGrid, p.x, p.y - 1, p.z))) p.y -= 1;
    if (!cellWalkable(world, p.x, p.y, p.z)) { // landed in water or leaves: out to the nearest cell a
        std::vector<int32_t> none;              // unit can stand on, so every state stays one that saves
        const int32_t count = searchFromSeeds(search, world, {p}, {}, none);
        if (count > 1) p = search.pathNodes[1].cell;
        finishSearch(search, count);
    }
    unit.position = p;
    unit.previousPosition = p; // drawn where it lands: a fall is not a step to slide along
    return true;
}

// Whether a cell of the unit's walk still to come is no longer walkable; only c and the cell on it can
// have become so.
bool pathCut(const Unit& unit, const World& world, const Cell& c) {
    if (unit.pathLast <= 0) return false;
    const Cell above = c + Cell(0, 1, 0);
    const int32_t last = unit.pathLast < unitWaypointSlots ? unit.pathLast : unitWaypointSlots - 1;
    for (int32_t i = unit.waypointIndex + 1; i <= last; ++i) {
        const Cell& w = unit.waypoints[i];
        if ((w == c || w == above) && !cellWalkable(world, w.x, w.y, w.z)) return true;
    }
    return false;
}

// Whether another unit rests (idle, or at its walk's end) on the cell unit id stands on.
bool restsOnAnother(const UnitRoster& roster, int32_t id) {
    for (int32_t k = 1; k <= roster.last; ++k)
        if (k != id && restingCell(roster.slots[k]) == roster.slots[id].position) return true;
    return false;
}

bool patrolEndStands(const World& world, const Cell& c) { return cellWalkable(world, c.x, c.y, c.z); }

// Plans unit id's walk again from where it stands to where its walk was to end (or the nearest cell it
// can reach, as any move order); a patrol keeps its ends and goes on.
void replan(Simulation& sim, int32_t id, const Cell& end) {
    Unit& unit = sim.roster.slots[id];
    const int32_t patrolling = unit.patrolling;
    const Cell ends[2] = {unit.patrolEnds[0], unit.patrolEnds[1]};
    unit.pathLast = 0; // the old walk is not to be followed on: a unit that can go nowhere stands
    unit.waypointIndex = 0;
    std::vector<Cell> walkEnds;
    sendUnits(sim.roster, sim.pathSearch, sim.world, {id}, end, sim.timeMs, walkEnds);
    unit.patrolling = patrolling;
    unit.patrolEnds[0] = ends[0];
    unit.patrolEnds[1] = ends[1];
}

} // namespace

// The order matters: the removes read opacity from the known world, which must still be what their
// adds saw, so they all run before the true cell changes; the adds read the new true world.
bool setCell(Simulation& sim, const Cell& c, uint8_t code, std::vector<SimEvent>* events) {
    World& world = sim.world;
    if (!gridFitsWorld(world, world.worldGrid) || !interior(world, c) || !settableCode(code)) return false;
    const ptrdiff_t at = cellOffset(world.worldGrid, c.x, c.y, c.z);
    const uint8_t old = world.worldGrid.cells[at];
    if (old == code) return false;
    UnitRoster& roster = sim.roster;
    std::vector<int32_t> inRange;
    for (int32_t i = 1; i <= roster.last; ++i)
        if (sightCouldReach(unitEyeCell(roster.slots[i]), c)) inRange.push_back(i);
    for (int32_t i : inRange) {
        visionRemove(world, sim.sightTree, sightRoot, unitEyeCell(roster.slots[i]), unitSightRadius);
        if (roster.seen && i < roster.seenCount) roster.seen[i].valid = 0;
    }
    world.worldGrid.cells[at] = code;
    world.changeSum += (uint64_t)((int64_t)code - old) * cellWeight(at);
    sim.worldChanges.push_back({c, old, code});
    std::vector<int32_t> fell;
    for (int32_t i : inRange)
        if (fallIfFloorGone(roster.slots[i], world, sim.pathSearch, c)) fell.push_back(i);
    for (int32_t i : inRange)
        visionAdd(world, sim.sightTree, sightRoot, unitEyeCell(roster.slots[i]), unitSightRadius);
    for (int32_t i = 1; i <= roster.last; ++i) {
        Unit& unit = roster.slots[i];
        if (unit.patrolling && !(patrolEndStands(world, unit.patrolEnds[0]) && patrolEndStands(world, unit.patrolEnds[1])))
            unit.patrolling = 0; // an end nothing can stand on any more: the walk under way is its last
        bool fallen = false;
        for (int32_t f : fell) fallen = fallen || f == i;
        if (fallen && unit.pathLast == 0 && restsOnAnother(roster, i))
            replan(sim, i, unit.position); // to the nearest free cell: no two idle units share one
        else if (fallen || pathCut(unit, world, c)) {
            if (unit.pathLast > 0) replan(sim, i, unit.waypoints[unit.pathLast]);
        }
    }
    if (events) {
        events->push_back({SimEventKind::CellChanged, 0, c, 0, 0, 0, Refusal::None, code});
        for (int32_t i : fell)
            events->push_back({SimEventKind::UnitStepped, i, roster.slots[i].position, 0, 0, 0, Refusal::None});
    }
    return true;
}

namespace {

// Writes the changes from `first` on in their order (forward) or from the last back to `first`
// (undoing them); stops at the first whose cell does not hold what it expects. Returns how many it
// wrote.
size_t writeChanges(World& world, const std::vector<CellChange>& changes, bool forward) {
    for (size_t k = 0; k < changes.size(); ++k) {
        const CellChange& c = changes[forward ? k : changes.size() - 1 - k];
        const uint8_t from = forward ? c.oldCode : c.newCode, to = forward ? c.newCode : c.oldCode;
        if (!interior(world, c.cell) || !settableCode(to)) return k;
        const ptrdiff_t at = cellOffset(world.worldGrid, c.cell.x, c.cell.y, c.cell.z);
        if (world.worldGrid.cells[at] != from) return k;
        world.worldGrid.cells[at] = to;
        world.changeSum += (uint64_t)((int64_t)to - from) * cellWeight(at);
    }
    return changes.size();
}

} // namespace

bool replaceWorldChanges(World& world, const std::vector<CellChange>& current, const std::vector<CellChange>& next) {
    if (!gridFitsWorld(world, world.worldGrid)) return false;
    writeChanges(world, current, false);
    const size_t done = writeChanges(world, next, true);
    if (done == next.size()) return true;
    writeChanges(world, std::vector<CellChange>(next.begin(), next.begin() + (ptrdiff_t)done), false);
    writeChanges(world, current, true);
    return false;
}
