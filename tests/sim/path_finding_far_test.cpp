// Orders beyond the node limit: the regions are exactly what reaches what, a far target is reached
// round whatever stands between, and one with no route ends on its region's nearest cell, said so.
#include "sim/path_finding_far.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <random>
#include <vector>

#include "sim/grid.h"
#include "sim/movement.h"
#include "sim/path_finding.h"
#include "sim/unit_orders.h"
#include "tests/sim/unit_world_fixture.h"

namespace {

PathSearch& farSearchTables() {
    static PathSearch search = {};
    return search;
}

struct Walk {
    std::vector<Cell> cells;
    Cell end;
    int32_t unreachable;
};

Walk walk(const World& world, const Cell& start, const Cell& target, const std::vector<Cell>& avoid = {}) {
    CellPath path{nullptr, -1};
    Walk w;
    w.end = findPathOrNearest(path, farSearchTables(), world, unitAt(start), target, avoid);
    w.unreachable = farSearchTables().targetUnreachable;
    w.cells.assign(path.cells, path.cells + path.last + 1);
    freePath(path);
    return w;
}

// Every move goes to a horizontal neighbour, at most one layer up or down, into a walkable cell.
void expectWalkable(const World& world, const Walk& w, const char* what) {
    ASSERT_FALSE(w.cells.empty()) << what;
    EXPECT_TRUE(w.cells.back() == w.end) << what;
    for (size_t i = 1; i < w.cells.size(); ++i) {
        const Cell a = w.cells[i - 1], b = w.cells[i];
        const int dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        ASSERT_TRUE(std::abs(dx) <= 1 && std::abs(dz) <= 1 && (dx || dz) && std::abs(dy) <= 1)
            << what << ": move " << i << " from " << toText(a) << " to " << toText(b);
        ASSERT_TRUE(cellWalkable(world, b.x, b.y, b.z)) << what << ": " << toText(b);
    }
}

// 300 x 300 columns of flat ground at layer 3, far beyond the node limit's reach of about 78 moves.
constexpr int ground = 3;
World& useWideField() { return useFlatWorld(300, 300, 8, ground - 1); }

} // namespace

// ---------------------------------------------------------------------------------------------------
// Regions
// ---------------------------------------------------------------------------------------------------

// On small generated worlds with random pillars and pits, two walkable cells share a region exactly
// when the breadth-first search finds a path between them.
TEST(PathRegions, JoinExactlyTheCellsThatReachOneAnother) {
    std::mt19937 random(7);
    for (int world_ = 0; world_ < 3; ++world_) {
        World& world = makeSmallWorld(keptSmallWorld(), 40, 40, 30);
        for (int k = 0; k < 120; ++k) {
            const int x = 1 + (int)(random() % 40), z = 1 + (int)(random() % 40),
                      y = 8 + (int)(random() % 14);
            fillWorld(world, x, y, z, x, y + (int)(random() % 3), z, k % 2 ? Stone : Air);
        }
        std::vector<Cell> walkable;
        for (int x = 1; x <= 40; ++x)
            for (int z = 1; z <= 40; ++z)
                for (int y = 1; y <= 30; ++y)
                    if (cellWalkable(world, x, y, z)) walkable.push_back(Cell(x, y, z));
        const PathRegions* regions = pathRegionsFor(farSearchTables(), world);
        ASSERT_NE(regions, nullptr);
        ASSERT_EQ(regions->entryY.size(), walkable.size());
        CellPath path{nullptr, -1};
        int joined = 0, apart = 0;
        for (int k = 0; k < 300; ++k) {
            const Cell a = walkable[random() % walkable.size()], b = walkable[random() % walkable.size()];
            if (a == b) continue;
            findPath(path, farSearchTables(), world, unitAt(a), b);
            const bool reaches = path.last >= 1;
            const bool shared = regions->entryRegion[regionEntry(*regions, a)] ==
                                regions->entryRegion[regionEntry(*regions, b)];
            EXPECT_EQ(shared, reaches) << toText(a) << " and " << toText(b);
            (reaches ? joined : apart) += 1;
        }
        freePath(path);
        EXPECT_GT(joined, 0);
        EXPECT_GT(apart, 0);
        forgetPathRegions(farSearchTables());
    }
}

// ---------------------------------------------------------------------------------------------------
// Far orders
// ---------------------------------------------------------------------------------------------------

// Targets the node limit leaves far out of sight: the unit arrives, in about the fewest moves the
// distance needs (a straight field: no more than a tenth over), or round a long wall through its gap.
TEST(FarOrders, ArriveHoweverFar) {
    struct Case {
        const char* what;
        bool wall; // along x = 150 from z = 1 to 290, two cells high: the gap is at z 291..300
        Cell start, target;
        size_t mostMoves;
    } cases[] = {
        {"across the field", false, {10, ground, 10}, {290, ground, 290}, 308},
        {"along one row", false, {5, ground, 150}, {295, ground, 150}, 319},
        {"round the wall's far end", true, {10, ground, 10}, {290, ground, 10}, 900},
    };
    for (const Case& c : cases) {
        World& world = useWideField();
        if (c.wall) fillWorld(world, 150, ground, 1, 150, ground + 1, 290, Stone);
        const Walk w = walk(world, c.start, c.target);
        EXPECT_TRUE(w.end == c.target) << c.what << ": ends at " << toText(w.end);
        EXPECT_EQ(w.unreachable, 0) << c.what;
        expectWalkable(world, w, c.what);
        EXPECT_LE(w.cells.size() - 1, c.mostMoves) << c.what;
        forgetPathRegions(farSearchTables());
    }
}

// A walk longer than a unit's waypoints (a serpentine of five walls across the field, about 1,450
// moves) is walked in parts: the unit plans on from each cut until it stands on the target; a stop on
// the way ends the walk for good.
TEST(FarOrders, AWalkLongerThanTheWaypointsGoesOnUntilItArrives) {
    World& world = useWideField();
    for (int k = 0; k < 5; ++k) { // walls at x = 50, 100, ..., 250, open at alternate ends
        const int x = 50 * (k + 1);
        fillWorld(world, x, ground, k % 2 ? 11 : 1, x, ground + 1, k % 2 ? 300 : 290, Stone);
    }
    for (const bool stopOnTheWay : {false, true}) {
        UnitRoster roster{nullptr, -1};
        resizeRoster(roster, 1);
        roster.slots[1] = unitAt(Cell(10, ground, 10));
        const Cell target(290, ground, 10);
        std::vector<Cell> ends;
        PathSearch& search = farSearchTables();
        ASSERT_TRUE(sendUnits(roster, search, world, {1}, target, 0, ends));
        const Unit& u = roster.slots[1];
        EXPECT_EQ(u.pathLast, unitWaypointSlots - 1) << "the first part fills the waypoints";
        EXPECT_EQ(u.walkGoesOn, -1);
        EXPECT_TRUE(u.walkGoal == target);
        SightTree& tree = ensureSightTree();
        int32_t parts = 1, nowMs = 0;
        for (int tick = 0; tick < 40000 && (u.pathLast > 0 || u.walkGoesOn); ++tick) {
            nowMs += 50;
            stepUnits(roster, world, tree, nowMs);
            if (stopOnTheWay && tick == 1500) stopUnits(roster, {1}); // within the first part
            const bool idle = u.pathLast == 0;
            continueLongWalks(roster, search, world, nowMs);
            parts += idle && u.pathLast > 0;
        }
        if (stopOnTheWay) {
            EXPECT_FALSE(u.position == target) << "stopped short, and no part follows the stop";
            EXPECT_EQ(u.walkGoesOn, 0);
        } else {
            EXPECT_TRUE(u.position == target) << "ends at " << toText(u.position);
            EXPECT_EQ(parts, 2);
            EXPECT_EQ(u.walkGoesOn, 0);
        }
        resizeRoster(roster, -1);
    }
    forgetPathRegions(farSearchTables());
}

// A far target fenced in (the fence two cells high, so nothing climbs it): the unit walks to the
// reachable cell nearest it, outside the fence, and the search says there is no route. The same for a
// target in the air above the field, and for one whose cell another unit has: that is reachable.
TEST(FarOrders, WithoutARouteEndOnTheNearestReachableCell) {
    struct Case {
        const char* what;
        Cell target;
        std::vector<Cell> avoid;
        Cell end;
        int32_t unreachable;
    } cases[] = {
        // Four cells outside the fence lie 11 columns off; the ring walk meets x = 249 first.
        {"fenced in", {260, ground, 260}, {}, {249, ground, 260}, 1},
        {"in the air", {200, ground + 4, 200}, {}, {200, ground, 200}, 1},
        {"taken by another unit", {200, ground, 200}, {{200, ground, 200}}, {199, ground, 200}, 0},
    };
    for (const Case& c : cases) {
        World& world = useWideField();
        fillWorld(world, 250, ground, 250, 270, ground + 1, 270, Stone);
        fillWorld(world, 251, ground, 251, 269, ground + 1, 269, Air);
        const Walk w = walk(world, Cell(10, ground, 10), c.target, c.avoid);
        EXPECT_TRUE(w.end == c.end) << c.what << ": ends at " << toText(w.end);
        EXPECT_EQ(w.unreachable, c.unreachable) << c.what;
        expectWalkable(world, w, c.what);
        forgetPathRegions(farSearchTables());
    }
}

// Within the node limit nothing changes but the word on the route: a reachable target has one, a pond
// and a walled-off pocket have none.
TEST(FarOrders, NearOrdersSayWhetherTheTargetHasARoute) {
    struct Case {
        const char* what;
        void (*build)(World&);
        Cell target;
        int32_t unreachable;
    } cases[] = {
        {"open ground", [](World&) {}, {12, 4, 9}, 0},
        {"a pond", [](World& w) { fillWorld(w, 8, 3, 6, 12, 3, 10, Water); }, {10, 3, 8}, 1},
        {"a walled pocket",
         [](World& w) {
             fillWorld(w, 9, 4, 9, 13, 5, 13, Stone);
             fillWorld(w, 10, 4, 10, 12, 5, 12, Air);
         },
         {11, 4, 11},
         1},
    };
    for (const Case& c : cases) {
        World& world = useFlatWorld(16, 16, 10, 3);
        c.build(world);
        const Walk w = walk(world, Cell(4, 4, 4), c.target);
        EXPECT_EQ(w.unreachable, c.unreachable) << c.what;
    }
}
