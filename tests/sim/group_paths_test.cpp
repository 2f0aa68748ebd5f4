// Group orders: every unit ordered together ends on a cell of its own, the target for the first that
// can reach it and the nearest free cells of its region for the rest, along a path of legal moves.
// What is nearest, and what is reachable, is worked out here by a plain flood over the move rules.
#include "sim/group_paths.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "sim/path_finding_far.h"
#include "tests/sim/unit_world_fixture.h"

namespace {

constexpr int ground = 3; // the walkable layer of every world here: layers 1..2 are Stone
constexpr int size = 24;

PathSearch& groupSearch() {
    static PathSearch search = {};
    return search;
}

std::set<std::vector<int>> asSet(const std::vector<Cell>& cells) {
    std::set<std::vector<int>> s;
    for (const Cell& c : cells) s.insert({c.x, c.y, c.z});
    return s;
}

bool legalMove(const World& world, const Cell& a, const Cell& b) {
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y), dz = std::abs(b.z - a.z);
    return dx <= 1 && dz <= 1 && dy <= 1 && (dx + dz) > 0 && cellWalkable(world, b.x, b.y, b.z);
}

// Every cell a unit at `start` can walk to, itself included, by the move rules alone.
std::vector<Cell> flood(const World& world, const Cell& start) {
    std::vector<Cell> cells{start};
    std::set<std::vector<int>> seen{{start.x, start.y, start.z}};
    for (size_t i = 0; i < cells.size(); ++i)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz)
                for (int dy = -1; dy <= 1; ++dy) {
                    const Cell n = cells[i] + Cell(dx, dy, dz);
                    if (legalMove(world, cells[i], n) && seen.insert({n.x, n.y, n.z}).second) cells.push_back(n);
                }
    return cells;
}

// How near a cell is to the target, as orders rank it: horizontal, then vertical distance.
std::pair<int64_t, int64_t> nearness(const Cell& c, const Cell& t) {
    const int64_t dx = c.x - t.x, dz = c.z - t.z;
    return {dx * dx + dz * dz, std::abs(c.y - t.y)};
}

// The world of each case: a field, cut or fenced as its name says.
enum class Field { Open, Walled, Pond, Fenced, TwoSides };

// Units stand in rows of eight from (x0, z0), one cell apart along x and z.
std::vector<Cell> rowsOfUnits(int count, int x0, int z0) {
    std::vector<Cell> starts;
    for (int k = 0; k < count; ++k) starts.push_back(Cell(x0 + k % 8, ground, z0 + k / 8));
    return starts;
}

void buildField(World& world, Field field) {
    makeFlatWorld(world, size, size, 8, ground - 1);
    if (field == Field::Walled) fillWorld(world, 12, ground, 1, 12, 8, 18, Stone); // a wall with a gap at z 19..24
    if (field == Field::Pond) fillWorld(world, 14, ground - 1, 14, 20, ground - 1, 20, Water);
    if (field == Field::Fenced) { // a ring of Stone, three high, round (15..19, 15..19)
        fillWorld(world, 14, ground, 14, 20, ground + 2, 20, Stone);
        fillWorld(world, 15, ground, 15, 19, ground + 2, 19, Air);
    }
    if (field == Field::TwoSides) fillWorld(world, 12, ground, 1, 12, 8, size, Stone);
}

} // namespace

// For each world and 1, 2, 8 and 64 units: the ends are distinct, never where another unit rests, each
// reachable from its unit along a path of legal moves; within each region the ends are exactly as near
// the target as the nearest free cells there; the target goes to the first unit that can stand on it.
TEST(GroupPaths, EveryUnitGetsItsOwnFreeCellNearestTheTarget) {
    struct Case {
        const char* what;
        Field field;
        Cell target;
        bool splitUnits; // half the units on the far side of x = 12
    } cases[] = {
        {"open field", Field::Open, Cell(17, ground, 17), false},
        {"behind a wall with a gap", Field::Walled, Cell(17, ground, 8), false},
        {"a target in a pond", Field::Pond, Cell(17, ground, 17), false},
        {"a target fenced off", Field::Fenced, Cell(17, ground, 17), false},
        {"units on two sides of a wall", Field::TwoSides, Cell(17, ground, 12), true},
    };
    const Cell resting(18, ground, 17); // another unit rests here (inside the fence: passed over anyway)
    for (const Case& c : cases)
        for (int count : {1, 2, 8, 64}) {
            const std::string what = std::string(c.what) + ", " + std::to_string(count) + " units";
            World world = {};
            buildField(world, c.field);
            std::vector<Cell> starts = rowsOfUnits(count, 2, 2);
            if (c.splitUnits)
                for (size_t k = 1; k < starts.size(); k += 2) starts[k].x += 13;
            std::vector<CellPath> paths;
            std::vector<Cell> ends;
            findGroupPaths(paths, ends, groupSearch(), world, starts, c.target, {resting});
            ASSERT_EQ(ends.size(), starts.size()) << what;
            EXPECT_EQ(asSet(ends).size(), ends.size()) << what << ": two units share an end";
            EXPECT_EQ(asSet(ends).count({resting.x, resting.y, resting.z}), 0u) << what;

            std::vector<uint8_t> checked(starts.size(), 0);
            for (size_t k = 0; k < starts.size(); ++k) {
                const CellPath& p = paths[k];
                ASSERT_GE(p.last, 0) << what;
                EXPECT_TRUE(p.cells[0] == starts[k]) << what << ": unit " << k;
                EXPECT_TRUE(p.cells[p.last] == ends[k]) << what << ": unit " << k;
                for (int32_t i = 1; i <= p.last; ++i)
                    ASSERT_TRUE(legalMove(world, p.cells[i - 1], p.cells[i]))
                        << what << ": unit " << k << " from " << toText(p.cells[i - 1]) << " to "
                        << toText(p.cells[i]);
                if (checked[k]) continue;
                // The units of k's region and the nearness of the cells they were given against the best
                // free cells there.
                const std::vector<Cell> region = flood(world, starts[k]);
                const std::set<std::vector<int>> inRegion = asSet(region);
                std::vector<std::pair<int64_t, int64_t>> given, best;
                size_t first = starts.size();
                for (size_t j = 0; j < starts.size(); ++j)
                    if (inRegion.count({starts[j].x, starts[j].y, starts[j].z})) {
                        checked[j] = 1;
                        first = std::min(first, j);
                        given.push_back(nearness(ends[j], c.target));
                    }
                for (const Cell& cell : region)
                    if (!(cell == resting)) best.push_back(nearness(cell, c.target));
                std::sort(given.begin(), given.end());
                std::sort(best.begin(), best.end());
                best.resize(given.size());
                EXPECT_EQ(given, best) << what << ": the region of unit " << k;
                if (inRegion.count({c.target.x, c.target.y, c.target.z})) {
                    EXPECT_TRUE(ends[first] == c.target) << what << ": unit " << first << " ends at "
                                                           << toText(ends[first]);
                }
            }
            for (CellPath& p : paths) freePath(p);
            forgetPathRegions(groupSearch()); // the next world may come at the same address
            freeWorld(world);
        }
}

// A unit shut in a cell of its own stays there while the others of its order walk; the others' ends are
// not its cell.
TEST(GroupPaths, AUnitThatCanReachNothingStays) {
    World world = {};
    buildField(world, Field::Open);
    fillWorld(world, 3, ground, 3, 5, ground + 2, 5, Stone);
    fillWorld(world, 4, ground, 4, 4, ground + 2, 4, Air);
    std::vector<Cell> starts = rowsOfUnits(8, 8, 8);
    starts.insert(starts.begin() + 3, Cell(4, ground, 4));
    std::vector<CellPath> paths;
    std::vector<Cell> ends;
    findGroupPaths(paths, ends, groupSearch(), world, starts, Cell(4, ground, 6), {});
    EXPECT_TRUE(ends[3] == starts[3]) << toText(ends[3]);
    EXPECT_EQ(paths[3].last, 0);
    EXPECT_TRUE(ends[0] == Cell(4, ground, 6)) << toText(ends[0]);
    EXPECT_EQ(asSet(ends).size(), ends.size());
    for (CellPath& p : paths) freePath(p);
    forgetPathRegions(groupSearch()); // the next world may come at the same address
    freeWorld(world);
}

// Where several free cells are as near the target, a unit takes the one on its own side: units coming
// from the west and the east in turns end west and east of the target, never crossing over.
TEST(GroupPaths, UnitsFromTwoSidesFillTheirOwnSideOfTheTarget) {
    World world = {};
    buildField(world, Field::Open);
    const Cell target(12, ground, 12);
    std::vector<Cell> starts;
    for (int k = 0; k < 8; ++k) starts.push_back(Cell(k % 2 ? 20 : 4, ground, 10 + k / 2));
    std::vector<CellPath> paths;
    std::vector<Cell> ends;
    findGroupPaths(paths, ends, groupSearch(), world, starts, target, {});
    EXPECT_TRUE(ends[0] == target) << toText(ends[0]);
    for (size_t k = 1; k < ends.size(); ++k) {
        EXPECT_LE(std::abs(ends[k].x - target.x) + std::abs(ends[k].z - target.z), 2) << toText(ends[k]);
        if (ends[k].x != target.x) {
            EXPECT_EQ(ends[k].x > target.x, starts[k].x > target.x)
                << "unit " << k << " from " << toText(starts[k]) << " ends at " << toText(ends[k]);
        }
    }
    for (CellPath& p : paths) freePath(p);
    forgetPathRegions(groupSearch()); // the next world may come at the same address
    freeWorld(world);
}

// A group on a 300 x 300 field sent to its far corner, far beyond the node limit's reach of about 78
// moves, and to a fenced cell there that no path reaches: for 1, 2, 8 and 64 units every unit arrives on
// a cell of its own along legal moves, and the ends are the reachable cells nearest the target.
TEST(GroupPaths, AGroupSentBeyondTheNodeLimitArrivesOnTheNearestCells) {
    struct Case {
        const char* what;
        bool fenced; // a ring two high round (286..294, 286..294)
    } cases[] = {{"the far corner", false}, {"a fenced cell there", true}};
    const Cell target(290, ground, 290);
    for (const Case& c : cases)
        for (int count : {1, 2, 8, 64}) {
            const std::string what = std::string(c.what) + ", " + std::to_string(count) + " units";
            World world = {};
            makeFlatWorld(world, 300, 300, 8, ground - 1);
            if (c.fenced) {
                fillWorld(world, 285, ground, 285, 295, ground + 1, 295, Stone);
                fillWorld(world, 286, ground, 286, 294, ground + 1, 294, Air);
            }
            const std::vector<Cell> starts = rowsOfUnits(count, 4, 4);
            std::vector<CellPath> paths;
            std::vector<Cell> ends;
            std::vector<uint8_t> noRoute;
            findGroupPaths(paths, ends, groupSearch(), world, starts, target, {}, &noRoute);
            ASSERT_EQ(ends.size(), starts.size()) << what;
            EXPECT_EQ(asSet(ends).size(), ends.size()) << what << ": two units share an end";
            std::vector<std::pair<int64_t, int64_t>> given, best;
            for (size_t k = 0; k < starts.size(); ++k) {
                const CellPath& p = paths[k];
                ASSERT_GE(p.last, 1) << what << ": unit " << k << " stays";
                EXPECT_TRUE(p.cells[0] == starts[k]) << what << ": unit " << k;
                EXPECT_TRUE(p.cells[p.last] == ends[k]) << what << ": unit " << k;
                for (int32_t i = 1; i <= p.last; ++i)
                    ASSERT_TRUE(legalMove(world, p.cells[i - 1], p.cells[i])) << what << ": unit " << k;
                EXPECT_EQ(noRoute[k], c.fenced ? 1 : 0) << what << ": unit " << k;
                given.push_back(nearness(ends[k], target));
            }
            // Outside the fence every ground cell is reachable.
            for (int x = 250; x <= 300; ++x)
                for (int z = 250; z <= 300; ++z) {
                    const bool fence = x >= 285 && x <= 295 && z >= 285 && z <= 295;
                    if (!c.fenced || !fence) best.push_back(nearness(Cell(x, ground, z), target));
                }
            std::sort(given.begin(), given.end());
            std::sort(best.begin(), best.end());
            best.resize(given.size());
            EXPECT_EQ(given, best) << what;
            for (CellPath& p : paths) freePath(p);
            forgetPathRegions(groupSearch());
            freeWorld(world);
        }
}
