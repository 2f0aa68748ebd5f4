// sim/work.cpp — marks, stocks and the units that dig and place.
#include "sim/work.h"

#include <cstdlib>

#include "geometry/game_time.h"
#include "sim/movement.h"
#include "sim/path_finding.h"
#include "sim/simulation.h"
#include "sim/unit_orders.h"
#include "sim/world_change.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool isWorkCommand(CommandKind kind) { return kind >= CommandKind::Dig && kind <= CommandKind::CancelMark; }

uint8_t placedCode(CommandKind kind) {
    switch (kind) {
    case CommandKind::PlaceEarth: return Earth;
    case CommandKind::PlaceStone: return Stone;
    case CommandKind::PlaceWood: return Trunk;
    default: return Air;
    }
}

int32_t workMsOf(uint8_t code) {
    switch (code) {
    case Earth: case Grass: return 1000;
    case Leaves: return 500;
    case Trunk: return 1500;
    case Stone: return 2500;
    default: return 0;
    }
}

bool workStarted(const WorkState& work) {
    if (!work.marks.empty()) return true;
    for (const Stock& s : work.stock)
        if (s.earth || s.stone || s.wood) return true;
    for (const UnitWork& u : work.units)
        if (u.working) return true;
    return false;
}

namespace {

// The stock count a block of `code` goes to when dug or comes from when placed; null for leaves and
// anything else that gives nothing.
int32_t* stockOf(Stock& stock, uint8_t code) {
    if (code == Earth || code == Grass) return &stock.earth;
    if (code == Stone) return &stock.stone;
    if (code == Trunk) return &stock.wood;
    return nullptr;
}

bool diggable(uint8_t code) { return code != Air && code != Water && code != Border && workMsOf(code) > 0; }

bool inBody(const Unit& u, const Cell& c) {
    return c.x >= u.position.x && c.x < u.position.x + u.boxSize.x && c.z >= u.position.z &&
           c.z < u.position.z + u.boxSize.z && c.y >= u.position.y && c.y < u.position.y + u.boxSize.y;
}

bool inAnyBody(const UnitRoster& roster, const Cell& c) {
    for (int32_t i = 1; i <= roster.last; ++i)
        if (inBody(roster.slots[i], c)) return true;
    return false;
}

// Whether a unit standing at w can work block b: in one of the eight columns around b's, from one
// level below it to one above. The column of b itself is left out, so that nobody digs its own floor
// or places a block into itself.
bool nextTo(const Cell& w, const Cell& b) {
    const Cell d = w - b;
    return std::abs(d.x) <= 1 && std::abs(d.z) <= 1 && std::abs(d.y) <= 1 && (d.x != 0 || d.z != 0);
}

// The cells from which block b can be worked: walkable, next to it, and where no unit but `self` rests.
std::vector<Cell> workCells(const Simulation& sim, const Cell& b, int32_t self) {
    std::vector<Cell> cells;
    for (int dy = 1; dy >= -1; --dy)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz) {
                const Cell w = b + Cell(dx, dy, dz);
                if ((dx == 0 && dz == 0) || !cellWalkable(sim.world, w.x, w.y, w.z)) continue;
                bool taken = false;
                for (int32_t i = 1; i <= sim.roster.last && !taken; ++i)
                    taken = i != self && restingCell(sim.roster.slots[i]) == w;
                if (!taken) cells.push_back(w);
            }
    return cells;
}

// One search from the seeds for the work cell reached in the fewest moves: whether there is one, and
// into `route` (when given) the cells that lead there from the first seed, the seed itself first.
bool nearestWorkCell(Simulation& sim, const std::vector<Cell>& seeds, const std::vector<Cell>& goals,
                     std::vector<Cell>* route) {
    if (goals.empty()) return false;
    std::vector<int32_t> nodes;
    const int32_t count = searchFromSeeds(sim.pathSearch, sim.world, seeds, goals, nodes);
    int32_t best = -1;
    for (int32_t n : nodes)
        if (n >= 0 && (best < 0 || n < best)) best = n;
    if (route && best >= 0) {
        const PathNode* list = sim.pathSearch.pathNodes;
        route->clear();
        for (int32_t n = best; n != list[n].parentIndex; n = list[n].parentIndex) route->push_back(list[n].cell);
        route->push_back(seeds[0]);
    }
    finishSearch(sim.pathSearch, count);
    return best >= 0;
}

UnitWork& workOf(Simulation& sim, int32_t id) {
    if (sim.work.units.size() < (size_t)sim.roster.last + 1) sim.work.units.resize((size_t)sim.roster.last + 1);
    return sim.work.units[(size_t)id];
}

WorkMark* markAt(WorkState& work, int32_t side, const Cell& c) {
    for (WorkMark& m : work.marks)
        if (m.side == side && m.cell == c) return &m;
    return nullptr;
}

void releaseMark(Simulation& sim, int32_t id) {
    UnitWork& w = workOf(sim, id);
    if (w.hasMark) {
        WorkMark* m = markAt(sim.work, sim.roster.slots[id].side, w.mark);
        if (m && m->worker == id) m->worker = 0;
    }
    w.hasMark = w.busy = 0;
}

void dropMark(WorkState& work, int32_t side, const Cell& c) {
    for (size_t k = 0; k < work.marks.size(); ++k)
        if (work.marks[k].side == side && work.marks[k].cell == c) {
            work.marks.erase(work.marks.begin() + (ptrdiff_t)k);
            return;
        }
}

// Why mark m cannot be carried out now; Refusal::None when it can.
Refusal markRefusal(Simulation& sim, const WorkMark& m) {
    const uint8_t code = blockAt(sim.world.worldGrid, m.cell);
    if (!m.placing) return diggable(code) ? Refusal::None : Refusal::NotDiggable;
    if ((code != Air && code != Water) || inAnyBody(sim.roster, m.cell)) return Refusal::CellTaken;
    const int32_t* have = stockOf(sim.work.stock[m.side], (uint8_t)m.placing);
    return have && *have > 0 ? Refusal::None : Refusal::NoStock;
}

// Sends unit id along `route` (its goal first, the unit's own cell last).
void walkRoute(Simulation& sim, int32_t id, const std::vector<Cell>& route) {
    CellPath path = {nullptr, -1};
    resizePath(path, (int32_t)route.size() - 1);
    if (path.last == (int32_t)route.size() - 1)
        for (size_t k = 0; k < route.size(); ++k) path.cells[route.size() - 1 - k] = route[k];
    assignPath(sim.roster.slots[id], path, sim.timeMs);
    freePath(path);
}

// Unit id claims mark m and walks to the nearest free cell next to it; false (nothing claimed) when it
// can reach none.
bool approach(Simulation& sim, int32_t id, WorkMark& m) {
    Unit& u = sim.roster.slots[id];
    std::vector<Cell> route;
    if (!nearestWorkCell(sim, {u.position}, workCells(sim, m.cell, id), &route)) return false;
    UnitWork& w = workOf(sim, id);
    m.worker = id;
    w.mark = m.cell;
    w.hasMark = -1;
    w.busy = 0;
    if (route.size() > 1) walkRoute(sim, id, route);
    else haltAfterStep(u); // already next to it: an earlier walk ends with the step under way
    return true;
}

// The block of unit id's mark changes, the stock with it, and the mark is done; or, when it no longer
// can be carried out, it is dropped with a WorkFailed event.
void finishMark(Simulation& sim, int32_t id, std::vector<SimEvent>& events) {
    UnitWork& w = workOf(sim, id);
    const int32_t side = sim.roster.slots[id].side;
    WorkMark m = *markAt(sim.work, side, w.mark);
    dropMark(sim.work, side, m.cell);
    w.hasMark = w.busy = 0;
    const Refusal refusal = markRefusal(sim, m);
    if (refusal != Refusal::None) {
        events.push_back({SimEventKind::WorkFailed, id, m.cell, -1, side, 0, refusal});
        return;
    }
    Stock& stock = sim.work.stock[side];
    const uint8_t old = blockAt(sim.world.worldGrid, m.cell);
    if (m.placing) *stockOf(stock, (uint8_t)m.placing) -= 1;
    else if (int32_t* gain = stockOf(stock, old)) *gain += 1;
    setCell(sim, m.cell, m.placing ? (uint8_t)m.placing : (uint8_t)Air, &events);
}

// The unit has no step under way and no path left.
bool standing(const Simulation& sim, const Unit& u) {
    return u.pathLast == 0 && gameMsBetween(u.stepEndMs, sim.timeMs) >= 0;
}

// A working unit without a mark tries the three nearest unclaimed marks of its side (by squared
// distance, then in mark order); one that can reach none of them stops working, so that it does not
// search again every tick.
void claimNearest(Simulation& sim, int32_t id) {
    const Unit& u = sim.roster.slots[id];
    std::vector<size_t> tried;
    for (int attempt = 0; attempt < 3; ++attempt) {
        size_t best = sim.work.marks.size();
        int64_t bestDistance = INT64_MAX;
        for (size_t k = 0; k < sim.work.marks.size(); ++k) {
            const WorkMark& m = sim.work.marks[k];
            bool skip = m.side != u.side || m.worker != 0;
            for (size_t t : tried) skip = skip || t == k;
            if (skip) continue;
            const Cell d = m.cell - u.position;
            const int64_t distance = (int64_t)d.x * d.x + (int64_t)d.y * d.y + (int64_t)d.z * d.z;
            if (distance < bestDistance) best = k, bestDistance = distance;
        }
        if (best == sim.work.marks.size()) return; // nothing to claim: wait for marks
        if (approach(sim, id, sim.work.marks[best])) return;
        tried.push_back(best);
    }
    workOf(sim, id).working = 0;
}

// One working unit's tick.
void workUnit(Simulation& sim, int32_t id, std::vector<SimEvent>& events) {
    UnitWork& w = workOf(sim, id);
    const Unit& u = sim.roster.slots[id];
    WorkMark* m = w.hasMark ? markAt(sim.work, u.side, w.mark) : nullptr;
    if (!m || m->worker != id) { // none yet, or taken back: a unit next to its new block starts at once
        w.hasMark = w.busy = 0;
        claimNearest(sim, id);
        if (!w.hasMark) return;
        m = markAt(sim.work, u.side, w.mark);
    }
    if (!standing(sim, u)) return; // on its way, or pushed on by a change of its path
    if (!nextTo(u.position, m->cell)) {
        w.busy = 0;
        m->worker = 0;
        w.hasMark = 0;
        if (!approach(sim, id, *m)) claimNearest(sim, id);
        return;
    }
    if (!w.busy) {
        const uint8_t code = m->placing ? (uint8_t)m->placing : blockAt(sim.world.worldGrid, m->cell);
        w.busy = -1;
        w.busyEndMs = gameMsAfter(sim.timeMs, workMsOf(code) > 0 ? workMsOf(code) : tickMs);
        return;
    }
    if (gameMsBetween(w.busyEndMs, sim.timeMs) >= 0) finishMark(sim, id, events);
}

} // namespace

Refusal workRefusal(Simulation& sim, const SimCommand& command) {
    const Cell& b = command.target;
    if (b.x < 1 || b.x > sim.world.sizeX || b.y < 1 || b.y > sim.world.height || b.z < 1 || b.z > sim.world.sizeZ)
        return Refusal::BadTarget;
    if (command.kind == CommandKind::CancelMark)
        return markAt(sim.work, command.side, b) ? Refusal::None : Refusal::NotMarked;
    int32_t marks = 0;
    for (const WorkMark& m : sim.work.marks) marks += m.side == command.side;
    if (marks >= maxMarksPerSide) return Refusal::TooManyMarks;
    const Refusal now = markRefusal(sim, {b, command.side, placedCode(command.kind), 0});
    if (now != Refusal::None) return now;
    std::vector<Cell> seeds;
    for (int32_t id : command.units) seeds.push_back(sim.roster.slots[id].position);
    return nearestWorkCell(sim, seeds, workCells(sim, b, 0), nullptr) ? Refusal::None : Refusal::Unreachable;
}

void carryOutWork(Simulation& sim, const SimCommand& command) {
    if (command.kind == CommandKind::CancelMark) {
        const WorkMark* m = markAt(sim.work, command.side, command.target);
        if (m && m->worker) releaseMark(sim, m->worker);
        dropMark(sim.work, command.side, command.target);
        return;
    }
    if (!markAt(sim.work, command.side, command.target))
        sim.work.marks.push_back({command.target, command.side, placedCode(command.kind), 0});
    for (int32_t id : command.units) workOf(sim, id).working = -1;
}

void stopWork(Simulation& sim, const std::vector<int32_t>& ids) {
    if (sim.work.units.empty()) return;
    for (int32_t id : ids) {
        releaseMark(sim, id);
        workOf(sim, id).working = 0;
    }
}

void runWork(Simulation& sim, std::vector<SimEvent>& events) {
    if (sim.work.units.empty()) return;
    for (int32_t id = 1; id <= sim.roster.last; ++id)
        if (workOf(sim, id).working) workUnit(sim, id, events);
}
