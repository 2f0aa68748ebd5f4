// app/unit_orders.cpp — move, stop and patrol for the selected units.
#include "app/unit_orders.h"

#include <algorithm>

#include "app/game_state.h"
#include "units/movement.h"
#include "units/path_finding.h"

// ---------------------------------------------------------------------------------------------------
// Patrols
// ---------------------------------------------------------------------------------------------------

namespace {

// Turns orders for the selected units into paths and patrol records. Patrols share the roster's
// index, which the loops walk from 1, and patrolOf grows their list when an order reaches a unit
// without an entry. orderPatrol records a route, and continuePatrols sends the unit back each time
// its path is used up; a stop, a cancel or a move that found a route clears active. Each order
// that searches reuses one CellPath for all its units and frees it at the end.
PatrolRoute* patrolOf(Game& game, int32_t unit) {
    std::vector<PatrolRoute>& patrols = game.orders.patrols;
    if (unit < 0 || unit > game.roster.last) return nullptr;
    // Growing may move the entries, so a returned pointer holds only until the next call.
    if ((size_t)unit >= patrols.size()) patrols.resize((size_t)unit + 1, PatrolRoute{});
    return &patrols[(size_t)unit];
}

// One search for one unit, its path taken when there is one.
bool sendUnit(Game& game, Unit& unit, const Vector3& target, CellPath& path) {
    findPath(path, game.pathSearch, game.world, unit, target);
    return assignPath(unit, path, game.clock.nowMs);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Orders
// ---------------------------------------------------------------------------------------------------

void orderMove(Game& game, const Vector3& target) {
    CellPath path{nullptr, -1};
    for (int32_t i = 1; i <= game.roster.last; ++i) {
        Unit& unit = game.roster.slots[i];
        if (!unit.selected) continue;
        if (sendUnit(game, unit, target, path))
            if (PatrolRoute* patrol = patrolOf(game, i)) patrol->active = 0;
    }
    freePath(path);
}

// The unit's position is already the end of the step under way (drawing slides it there until
// stepEndMs), so an empty path is all it takes.
void orderStop(Game& game) {
    for (int32_t i = 1; i <= game.roster.last; ++i) {
        Unit& unit = game.roster.slots[i];
        if (!unit.selected) continue;
        unit.pathLast = 0;
        unit.waypointIndex = 0;
        if (PatrolRoute* patrol = patrolOf(game, i)) patrol->active = 0;
    }
}

void orderPatrol(Game& game, const Vector3& target) {
    CellPath path{nullptr, -1};
    for (int32_t i = 1; i <= game.roster.last; ++i) {
        Unit& unit = game.roster.slots[i];
        if (!unit.selected) continue;
        const Vector3 from = unit.position; // before the path: a walking unit's step ends here
        if (!sendUnit(game, unit, target, path)) continue;
        if (PatrolRoute* patrol = patrolOf(game, i)) *patrol = PatrolRoute{from, target, -1};
    }
    freePath(path);
}

void cancelSelectedPatrols(Game& game) {
    for (int32_t i = 1; i <= game.roster.last && (size_t)i < game.orders.patrols.size(); ++i)
        if (game.roster.slots[i].selected) game.orders.patrols[(size_t)i].active = 0;
}

void continuePatrols(Game& game) {
    CellPath path{nullptr, -1};
    // The list can be shorter than the roster: with 5 entries and last unit 8, count is 4. An
    // empty list gives -1, and the loop does not run.
    const int32_t count = std::min<int32_t>(game.roster.last, (int32_t)game.orders.patrols.size() - 1);
    for (int32_t i = 1; i <= count; ++i) {
        PatrolRoute& patrol = game.orders.patrols[(size_t)i];
        Unit& unit = game.roster.slots[i];
        if (!patrol.active || unit.pathLast > 0) continue;
        // After a patrol from A to B, the first rest is at B: the swap makes A the target, and the
        // next rest swaps back.
        std::swap(patrol.from, patrol.to);
        if (!sendUnit(game, unit, patrol.to, path)) patrol.active = 0;
    }
    freePath(path);
}

Vector3 columnTopCell(const World& world, int32_t x, int32_t z) {
    x = std::max(1, std::min(x, world.sizeX));
    z = std::max(1, std::min(z, world.sizeZ));
    if (!gridFitsWorld(world, world.worldGrid)) return Vector3((float)x, 1, (float)z);
    int32_t y = world.height;
    while (y >= 1 && !isSolid(blockAt(world.worldGrid, x, y, z))) --y;
    // A highest solid block at layer 24 gives 25; a column with none leaves y at 0 and gives 1.
    return Vector3((float)x, (float)std::max(y + 1, 1), (float)z);
}
