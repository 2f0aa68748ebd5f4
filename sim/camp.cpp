// sim/camp.cpp — putting camps down, training workers and sending them to the rally point.
#include "sim/camp.h"

#include <cstdlib>
#include <cstring>

#include "geometry/game_time.h"
#include "sim/path_finding.h"
#include "sim/simulation.h"
#include "sim/unit_orders.h"
#include "sim/world_change.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool inCamp(const Camp& camp, const Cell& c) {
    const Cell d = c - camp.corner;
    return camp.present && d.x >= 0 && d.x < campSpan && d.y >= 0 && d.y < campSpan && d.z >= 0 && d.z < campSpan;
}

int32_t unitsOfSide(const Simulation& sim, int32_t side) {
    int32_t n = 0;
    for (int32_t i = 1; i <= sim.roster.last; ++i) n += sim.roster.slots[i].side == side;
    return n;
}

namespace {

bool restedOn(const Simulation& sim, const Cell& c) {
    for (int32_t i = 1; i <= sim.roster.last; ++i)
        if (restingCell(sim.roster.slots[i]) == c || sim.roster.slots[i].position == c) return true;
    return false;
}

// Whether the 2 x 2 columns from (x, z) are walkable at one level y, with room for the camp's height
// and no unit on them.
bool levelPatch(const Simulation& sim, int x, int y, int z) {
    for (int dx = 0; dx < campSpan; ++dx)
        for (int dz = 0; dz < campSpan; ++dz) {
            if (!cellWalkable(sim.world, x + dx, y, z + dz) || y + 1 > sim.world.height ||
                blockAt(sim.world.worldGrid, x + dx, y + 1, z + dz) != Air || restedOn(sim, Cell(x + dx, y, z + dz)))
                return false;
        }
    return true;
}

// The walkable cells around the camp's footprint, one level down to one up, none of them a unit's.
std::vector<Cell> cellsBeside(const Simulation& sim, const Camp& camp) {
    std::vector<Cell> cells;
    const Cell& o = camp.corner;
    for (int dy = 0; dy >= -1; --dy)
        for (int dx = -1; dx <= campSpan; ++dx)
            for (int dz = -1; dz <= campSpan; ++dz) {
                const Cell c = o + Cell(dx, dy, dz);
                const bool rim = dx < 0 || dz < 0 || dx >= campSpan || dz >= campSpan;
                if (rim && cellWalkable(sim.world, c.x, c.y, c.z) && !restedOn(sim, c)) cells.push_back(c);
            }
    return cells;
}

void putCamp(Simulation& sim, int32_t side, const Cell& corner) {
    Camp& camp = sim.camps[side];
    camp = Camp{-1, corner, corner + Cell(-2, 0, 0), 0, 0};
    for (int dx = 0; dx < campSpan; ++dx)
        for (int dy = 0; dy < campSpan; ++dy)
            for (int dz = 0; dz < campSpan; ++dz) setCell(sim, corner + Cell(dx, dy, dz), campCode);
    const std::vector<Cell> beside = cellsBeside(sim, camp);
    if (!beside.empty()) camp.rally = beside.front();
}

// Makes the roster one slot longer, keeping every unit and seen set; false when memory cannot be had
// (the roster is then as it was).
bool addRosterSlot(UnitRoster& roster) {
    const int32_t last = roster.last + 1;
    Unit* slots = (Unit*)std::calloc((size_t)last + 1, sizeof(Unit));
    SeenSet* seen = (SeenSet*)std::calloc((size_t)last + 2, sizeof(SeenSet));
    if (!slots || !seen) {
        std::free(slots);
        std::free(seen);
        return false;
    }
    if (roster.slots) std::memcpy(slots, roster.slots, ((size_t)roster.last + 1) * sizeof(Unit));
    // The old roster's last set is the moves' scratch: the new unit's set starts not valid instead.
    if (roster.seen && roster.seenCount > 1)
        std::memcpy(seen, roster.seen, ((size_t)roster.seenCount - 1) * sizeof(SeenSet));
    std::free(roster.slots);
    std::free(roster.seen);
    roster.slots = slots;
    roster.seen = seen;
    roster.last = last;
    roster.seenCount = last + 2;
    return true;
}

// A trained worker of the side on cell c: the next id, its vision, its walk to the rally point.
int32_t addWorker(Simulation& sim, int32_t side, const Cell& c) {
    if (!addRosterSlot(sim.roster)) return 0;
    const int32_t id = sim.roster.last;
    Unit& u = sim.roster.slots[id];
    u.position = c;
    u.boxSize = Cell(1, 2, 1);
    u.maxHealth = u.health = 100;
    u.side = side;
    visionAdd(sim.world, sim.sightTree, sightRoot, unitEyeCell(u), unitSightRadius);
    if (!sim.work.units.empty()) sim.work.units.resize((size_t)id + 1);
    std::vector<Cell> ends;
    sendUnits(sim.roster, sim.pathSearch, sim.world, {id}, sim.camps[side].rally, sim.timeMs, ends);
    return id;
}

} // namespace

void setUpCamps(Simulation& sim) {
    for (int32_t side = 0; side < sideCount; ++side) {
        int32_t first = 0;
        for (int32_t i = 1; i <= sim.roster.last && !first; ++i) first = sim.roster.slots[i].side == side ? i : 0;
        if (!first) continue;
        const Cell home = sim.roster.slots[first].position;
        bool placed = false;
        for (int r = 3; r <= 8 && !placed; ++r)
            for (int dx = -r; dx <= r && !placed; ++dx)
                for (int dz = -r; dz <= r && !placed; ++dz) {
                    if (std::abs(dx) != r && std::abs(dz) != r) continue; // the ring at distance r alone
                    for (int dy = -2; dy <= 2 && !placed; ++dy)
                        if (levelPatch(sim, home.x + dx, home.y + dy, home.z + dz)) {
                            putCamp(sim, side, Cell(home.x + dx, home.y + dy, home.z + dz));
                            placed = true;
                        }
                }
    }
}

Refusal campRefusal(const Simulation& sim, const SimCommand& command) {
    const Camp& camp = sim.camps[command.side];
    if (!camp.present) return Refusal::NoCamp;
    if (command.kind == CommandKind::Rally) return Refusal::None;
    if (camp.queued >= maxTrainQueue) return Refusal::QueueFull;
    if (unitsOfSide(sim, command.side) + camp.queued >= maxUnitsPerSide) return Refusal::UnitCap;
    const Stock& stock = sim.work.stock[command.side];
    return stock.stone >= trainStone && stock.wood >= trainWood ? Refusal::None : Refusal::NoStock;
}

void carryOutCampCommand(Simulation& sim, const SimCommand& command) {
    Camp& camp = sim.camps[command.side];
    if (command.kind == CommandKind::Rally) {
        camp.rally = command.target;
        return;
    }
    Stock& stock = sim.work.stock[command.side];
    stock.stone -= trainStone;
    stock.wood -= trainWood;
    if (camp.queued++ == 0) camp.doneAtMs = gameMsAfter(sim.timeMs, trainMs);
}

void runCamps(Simulation& sim, std::vector<SimEvent>& events) {
    for (int32_t side = 0; side < sideCount; ++side) {
        Camp& camp = sim.camps[side];
        if (!camp.present || camp.queued <= 0 || gameMsBetween(camp.doneAtMs, sim.timeMs) < 0) continue;
        const std::vector<Cell> beside = cellsBeside(sim, camp);
        if (beside.empty()) continue; // every cell beside it taken: the worker waits
        const int32_t id = addWorker(sim, side, beside.front());
        if (!id) continue;
        events.push_back({SimEventKind::UnitTrained, id, beside.front(), -1, side, 0, Refusal::None});
        if (--camp.queued > 0) camp.doneAtMs = gameMsAfter(sim.timeMs, trainMs);
    }
}
