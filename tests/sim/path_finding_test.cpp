// Path finding: move rules, targets that can never be found, the tie-break order, the default world's
// figures, and the same paths and failures as the plain search that appends every repeat.
#include "sim/path_finding.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "sim/grid.h"
#include "tests/sim/unit_world_fixture.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// The plain search, kept literal: fresh zero-filled tables, every walkable neighbour appended, repeats
// dropped when examined, the limit counted over repeats. Its row table grows without bound, so it also
// reports how many rows a search needs.
// ---------------------------------------------------------------------------------------------------

// The search tables of every search here.
PathSearch& testSearch() {
    static PathSearch search = {};
    return search;
}

struct PlainResult {
    std::vector<Cell> path;
    int32_t examined = 0;
    int32_t rows = 0;
};

bool plainWalkable(const World& world, int x, int y, int z) {
    return blockAt(world.worldGrid, x, y, z) == Air && blockSolid[blockAt(world.worldGrid, x, y - 1, z)];
}

PlainResult plainFindPath(const World& world, const Cell& start, const Cell& target) {
    PlainResult result;
    std::vector<PathNode> nodes(200001);
    std::vector<int32_t> mark((size_t)(world.sizeX + 1) * (world.sizeZ + 1));
    std::vector<std::vector<uint8_t>> rows;
    nodes[0] = {0, start};
    int32_t next = 1;
    const int dxs[8] = {1, 0, -1, 0, 1, 1, -1, -1}, dzs[8] = {0, 1, 0, -1, 1, -1, 1, -1};
    for (int32_t cur = 0; cur <= 200000; ++cur) {
        if (cur >= next) break;
        const PathNode node = nodes[cur];
        const int x = node.cell.x, y = node.cell.y, z = node.cell.z;
        int32_t& m = mark[(size_t)x * (world.sizeZ + 1) + z];
        if (m == 0) {
            m = y;
        } else if (m > 0) {
            if (m == y) continue;
            rows.emplace_back(world.height + 1);
            rows.back()[y] = rows.back()[m] = 1;
            m = -(int32_t)rows.size();
        } else {
            if (rows[-m - 1][y]) continue;
            rows[-m - 1][y] = 1;
        }
        ++result.examined;
        if (node.cell == target) {
            std::vector<Cell> back;
            for (int32_t i = cur; i != 0; i = nodes[i].parentIndex) back.push_back(nodes[i].cell);
            result.path.push_back(nodes[0].cell);
            result.path.insert(result.path.end(), back.rbegin(), back.rend());
            result.rows = (int32_t)rows.size();
            return result;
        }
        if (200000 < next + 4) break;
        for (int h = y + 1; h >= y - 1; --h)
            for (int d = 0; d < 8; ++d)
                if (plainWalkable(world, x + dxs[d], h, z + dzs[d]) && next <= 200000)
                    nodes[next++] = {cur, Cell(x + dxs[d], h, z + dzs[d])};
    }
    result.path = {start};
    result.rows = (int32_t)rows.size();
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------------

std::vector<Cell> pathBetween(const World& world, const Cell& start, const Cell& target) {
    CellPath path{nullptr, -1};
    findPath(path, testSearch(), world, unitAt(start), target);
    std::vector<Cell> cells(path.cells, path.cells + path.last + 1);
    freePath(path);
    return cells;
}

std::string describe(const std::vector<Cell>& path) {
    std::string text;
    for (const Cell& c : path) text += toText(c) + " ";
    return text;
}

// Fails unless findPath and the plain search give the same cells, in the same order.
void expectSameAsPlain(const World& world, const Cell& start, const Cell& target) {
    std::vector<Cell> fast = pathBetween(world, start, target);
    PlainResult plain = plainFindPath(world, start, target);
    bool same = fast.size() == plain.path.size();
    for (size_t i = 0; same && i < fast.size(); ++i) same = fast[i] == plain.path[i];
    EXPECT_TRUE(same) << toText(start) << " -> " << toText(target) << "\n fast:  " << describe(fast)
                      << "\n plain: " << describe(plain.path);
}

// Each move goes to a horizontal neighbour and changes the height by at most one, into a walkable cell.
void expectLegalMoves(const World& world, const std::vector<Cell>& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        Cell a = path[i - 1], b = path[i];
        int dx = (int)(b.x - a.x), dy = (int)(b.y - a.y), dz = (int)(b.z - a.z);
        EXPECT_TRUE(std::abs(dx) <= 1 && std::abs(dz) <= 1 && (dx || dz) && std::abs(dy) <= 1) << i;
        EXPECT_TRUE(cellWalkable(world, (int)b.x, (int)b.y, (int)b.z)) << toText(b);
    }
}

// A 16 x 16 x 10 world with Stone up to layer 3: the ground is layer 4.
constexpr int ground = 4;
World& useSmallFlatWorld() { return useFlatWorld(16, 16, 10, ground - 1); }

} // namespace

// ---------------------------------------------------------------------------------------------------
// Move rules
// ---------------------------------------------------------------------------------------------------

TEST(FindPath, FollowsTheMoveRules) {
    struct Case {
        const char* name;
        void (*build)();
        Cell start, target;
        int last; // 0: no path
    } cases[] = {
        {"5 along x and 3 along z on flat ground", [] {}, {4, ground, 4}, {9, ground, 7}, 5},
        {"a one-level step in one move",
         [] { fillWorld(5, ground, 4, 5, ground, 4, Grass); },
         {4, ground, 4},
         {5, ground + 1, 4},
         1},
        {"a two-level step with no way round",
         [] { fillWorld(5, ground, 4, 5, ground + 1, 4, Grass); },
         {4, ground, 4},
         {5, ground + 2, 4},
         0},
        {"a two-level step reached by a detour over a one-level step",
         [] {
             fillWorld(5, ground, 4, 5, ground + 1, 4, Grass);
             fillWorld(6, ground, 4, 6, ground, 4, Grass);
         },
         {4, ground, 4},
         {5, ground + 2, 4},
         3},
        {"a diagonal between two blocks at the shared corners",
         [] {
             fillWorld(5, ground, 4, 5, ground + 1, 4, Stone);
             fillWorld(4, ground, 5, 4, ground + 1, 5, Stone);
         },
         {4, ground, 4},
         {5, ground, 5},
         1},
        {"a start in mid-air", [] {}, {4, ground + 1, 4}, {6, ground, 4}, 2},
        {"a start equal to the target", [] {}, {4, ground, 4}, {4, ground, 4}, 0},
        {"a gap one cell high",
         [] { fillWorld(6, ground + 1, 1, 6, 10, 16, Stone); },
         {4, ground, 4},
         {8, ground, 4},
         4},
    };
    for (const Case& c : cases) {
        World& world = useSmallFlatWorld();
        c.build();
        std::vector<Cell> path = pathBetween(world, c.start, c.target);
        ASSERT_FALSE(path.empty()) << c.name;
        EXPECT_EQ((int)path.size() - 1, c.last) << c.name << ": " << describe(path);
        EXPECT_TRUE(path.front() == c.start) << c.name;
        if (c.last > 0) {
            EXPECT_TRUE(path.back() == c.target) << c.name;
        }
        expectLegalMoves(world, path);
        expectSameAsPlain(world, c.start, c.target);
    }
}

// Water, the air above it, a tree crown and solid ground: never a path, and the plain search, which
// examines every reachable cell first, agrees.
TEST(FindPath, NeverFindsACellThatIsNotWalkable) {
    World& world = useSmallFlatWorld();
    fillWorld(10, ground - 1, 10, 12, ground - 1, 12, Water);
    fillWorld(4, ground, 10, 4, ground + 2, 10, Trunk);
    fillWorld(3, ground + 3, 9, 5, ground + 4, 11, Leaves);
    struct Case {
        const char* name;
        Cell target;
    } cases[] = {
        {"water", {11, ground - 1, 11}},           {"above water", {11, ground, 11}},
        {"in the crown", {3, ground + 3, 9}},      {"above the crown", {4, ground + 5, 10}},
        {"inside the ground", {8, ground - 1, 8}}, {"on the ring", {0, ground, 8}},
        {"outside the world", {40, ground, 8}},
    };
    const Cell start(2, ground, 2);
    for (const Case& c : cases) {
        EXPECT_EQ(pathBetween(world, start, c.target).size(), 1u) << c.name;
        EXPECT_EQ(plainFindPath(world, start, c.target).path.size(), 1u) << c.name;
    }
    EXPECT_EQ(pathBetween(world, start, Cell(4, ground + 3, 10)).size(), 1u) << "on the trunk: leaves above";
}

TEST(FindPath, StartOutsideTheInteriorGivesTheStartAlone) {
    World& world = useSmallFlatWorld();
    for (Cell start : {Cell(0, ground, 4), Cell(4, 0, 4), Cell(4, 11, 4), Cell(INT32_MIN, ground, 4),
                       Cell(1000000000, ground, 4)}) {
        std::vector<Cell> path = pathBetween(world, start, Cell(6, ground, 6));
        ASSERT_EQ(path.size(), 1u) << toText(start);
        EXPECT_EQ(std::memcmp(&path[0], &start, sizeof start), 0) << toText(start);
    }
}

// ---------------------------------------------------------------------------------------------------
// Tie-breaks: climbs before level moves before descents, orthogonal before diagonal
// ---------------------------------------------------------------------------------------------------

TEST(FindPath, BreaksTiesByTheMoveOrder) {
    struct Case {
        const char* name;
        void (*build)();
        Cell target, first; // first: entry 1 of the path
    } cases[] = {
        {"orthogonal before diagonal", [] {}, {6, ground, 4}, {5, ground, 4}},
        {"orthogonal first move before a diagonal one", [] {}, {5, ground, 6}, {4, ground, 5}},
        {"a climb before level moves",
         [] { fillWorld(5, ground, 4, 5, ground, 4, Grass); },
         {6, ground, 4},
         {5, ground + 1, 4}},
        {"level moves before a descent",
         [] { fillWorld(5, ground - 1, 4, 5, ground - 1, 4, Air); },
         {6, ground, 4},
         {5, ground, 5}},
        {"a descent when nothing level leads there",
         [] {
             fillWorld(5, ground - 1, 3, 5, ground - 1, 5, Air);
             fillWorld(4, ground, 3, 4, ground + 1, 3, Stone);
             fillWorld(4, ground, 5, 4, ground + 1, 5, Stone);
         },
         {6, ground, 4},
         {5, ground - 1, 4}},
    };
    for (const Case& c : cases) {
        World& world = useSmallFlatWorld();
        c.build();
        std::vector<Cell> path = pathBetween(world, Cell(4, ground, 4), c.target);
        ASSERT_EQ(path.size(), 3u) << c.name << ": " << describe(path);
        EXPECT_TRUE(path[1] == c.first) << c.name << ": " << describe(path);
        expectSameAsPlain(world, Cell(4, ground, 4), c.target);
    }
}

// ---------------------------------------------------------------------------------------------------
// The default world
// ---------------------------------------------------------------------------------------------------

TEST(FindPath, UnitOneCrossesTheStartRegion) {
    World& world = useDefaultWorld();
    std::vector<Cell> path = pathBetween(world, Cell(504, 18, 520), Cell(520, 24, 504));
    ASSERT_EQ(path.size(), 17u) << describe(path);
    EXPECT_TRUE(path[1] == Cell(505, 18, 519)) << describe(path);
    EXPECT_TRUE(path[16] == Cell(520, 24, 504));
    expectLegalMoves(world, path);
    EXPECT_EQ(testSearch().pathCellsExamined, 833);
    expectSameAsPlain(world, Cell(504, 18, 520), Cell(520, 24, 504));
}

// Seeded random targets around both starting units, reachable or not, some far enough for the node
// limit to end the search.
TEST(FindPath, MatchesThePlainSearchOnTheDefaultWorld) {
    World& world = useDefaultWorld();
    std::mt19937 random(20261222);
    const Cell starts[] = {Cell(504, 18, 520), Cell(520, 24, 504)};
    int found = 0;
    for (int i = 0; i < 24; ++i) {
        const Cell start = starts[i % 2];
        const int reach = i < 16 ? 40 : 200;
        int x = (int)start.x + (int)(random() % (2 * reach + 1)) - reach;
        int z = (int)start.z + (int)(random() % (2 * reach + 1)) - reach;
        int y = 1;
        for (int h = world.height; h >= 1; --h)
            if (cellWalkable(world, x, h, z)) {
                y = h;
                break;
            }
        expectSameAsPlain(world, start, Cell(x, y, z));
        found += pathBetween(world, start, Cell(x, y, z)).size() > 1;
    }
    EXPECT_GT(found, 4);
    EXPECT_LT(found, 24);
}

// ---------------------------------------------------------------------------------------------------
// Limits
// ---------------------------------------------------------------------------------------------------

// On open ground the node limit, which counts repeats, ends the search about 78 moves out. Targets on
// both sides of that edge, and on it, must come out as they do in the plain search.
TEST(FindPath, NodeLimitEndsTheSearchWhereThePlainOneEnds) {
    World& world = useFlatWorld(200, 200, 6, 2);
    const Cell start(100, 3, 100);
    int found = 0, lost = 0;
    for (int d = 70; d <= 90; ++d) {
        for (Cell target : {Cell(100 + d, 3, 100), Cell(100 - d, 3, 100 - d / 2)}) {
            expectSameAsPlain(world, start, target);
            (pathBetween(world, start, target).size() > 1 ? found : lost) += 1;
        }
    }
    EXPECT_GT(found, 0);
    EXPECT_GT(lost, 0);
}

// Two open floors, one over the other and joined by a ramp, put nearly every column's two heights in
// the search: more rows than 10,001 are handed out. Nothing may be written past the row table (the
// sanitizer build watches), and the results stay those of the plain search.
TEST(FindPath, TwoStackedFloorsNeedMoreThanTenThousandRows) {
    World& world = useOpenWorld(104, 104, 8);
    fillWorld(1, 1, 1, 104, 1, 104, Stone); // floor A: walkable layer 2
    fillWorld(1, 4, 1, 104, 4, 104, Stone); // floor B: walkable layer 5
    fillWorld(3, 2, 1, 3, 2, 1, Stone);     // the ramp: layers 3 and 4, through a hole in floor B
    fillWorld(4, 2, 1, 4, 3, 1, Stone);
    fillWorld(4, 4, 1, 4, 4, 1, Air);
    fillWorld(50, 5, 50, 50, 6, 50, Stone); // a pillar whose top no move reaches
    const Cell start(1, 2, 1);
    struct Case {
        Cell target;
        bool found;
    } cases[] = {{{104, 5, 104}, true}, {{50, 7, 50}, false}};
    for (const Case& c : cases) {
        PlainResult plain = plainFindPath(world, start, c.target);
        std::vector<Cell> fast = pathBetween(world, start, c.target);
        EXPECT_EQ(fast.size() > 1, c.found) << toText(c.target);
        EXPECT_GT(testSearch().rowsUsed, 10001) << toText(c.target);
        EXPECT_GT(plain.rows, 10001) << toText(c.target);
        EXPECT_EQ(testSearch().pathCellsExamined, plain.examined) << toText(c.target);
        expectSameAsPlain(world, start, c.target);
        expectLegalMoves(world, fast);
    }
}

// A search leaves its tables all zero, so the next search on them starts clean.
TEST(FindPath, LeavesItsTablesZero) {
    World& world = useSmallWorld(96, 96, 40);
    std::mt19937 random(3);
    for (int i = 0; i < 40; ++i) {
        Cell start(1 + random() % 96, 1 + random() % 40, 1 + random() % 96);
        Cell target(1 + random() % 96, 1 + random() % 40, 1 + random() % 96);
        for (int h = 40; h >= 1; --h)
            if (cellWalkable(world, target.x, h, target.z)) {
                target.y = h;
                break;
            }
        expectSameAsPlain(world, start, target);
    }
    size_t marked = 0;
    for (int i = 0; i < 97 * 97; ++i) marked += testSearch().columnMark[i] != 0;
    for (int i = 0; i < heightRowCapacity * 41; ++i) marked += testSearch().heightRows[i] != 0;
    EXPECT_EQ(marked, 0u);
}

// Tables for a world whose column marks would take 2^48 bytes, more than the address space, cannot be
// had: the search's record is left empty (the node list made before them freed again), the search
// gives the start alone, and tables for a sound world are made after.
TEST(FindPath, TablesThatCannotBeHadLeaveTheSearchEmpty) {
    PathSearch search = {};
    const World huge = {1 << 23, 1 << 23, 40, {}, {}, {}};
    EXPECT_FALSE(preparePathTables(search, huge));
    EXPECT_EQ(search.pathNodes, nullptr);
    EXPECT_EQ(search.columnMark, nullptr);
    EXPECT_EQ(search.heightRows, nullptr);
    const World negative = {-1, 4, 4, {}, {}, {}};
    EXPECT_FALSE(preparePathTables(search, negative));

    World& world = useFlatWorld(16, 16, 10, ground - 1);
    CellPath path{nullptr, -1};
    findPath(path, search, world, unitAt(Cell(4, ground, 4)), Cell(9, ground, 7));
    EXPECT_EQ(path.last, 5);
    EXPECT_NE(search.columnMark, nullptr);
    freePath(path);
    releasePathTables(search);
    EXPECT_EQ(search.pathNodes, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// The nearest cell
// ---------------------------------------------------------------------------------------------------

// On the flat 16 x 16 world, from (4, ground, 4): where a path that settles for the nearest cell ends.
// Nearest is the smallest horizontal distance to the target's column, then the smallest vertical one,
// then the fewest moves; a reachable target keeps findPath's own path.
TEST(FindPathOrNearest, EndsOnTheReachableCellNearestTheTarget) {
    struct Case {
        const char* name;
        void (*build)();
        Cell target, end;
    } cases[] = {
        {"a reachable target", [] {}, {9, ground, 7}, {9, ground, 7}},
        {"a pond: the shore cell on the line to its middle",
         [] { fillWorld(8, ground - 1, 6, 12, ground - 1, 10, Water); },
         {10, ground - 1, 8},
         {7, ground, 8}}, // four shore cells lie as near; this one is the fewest moves away
        {"the air above the pond",
         [] { fillWorld(8, ground - 1, 6, 12, ground - 1, 10, Water); },
         {10, ground, 8},
         {7, ground, 8}},
        {"a pillar too high to climb: its foot on the unit's side",
         [] { fillWorld(10, ground, 4, 10, ground + 3, 4, Stone); },
         {10, ground + 4, 4},
         {9, ground, 4}},
        {"inside solid ground: the cell on top of that column", [] {}, {7, 2, 9}, {7, ground, 9}},
        {"a column off the world's edge: the edge cell nearest it", [] {}, {40, ground, 4}, {16, ground, 4}},
        {"a walled-in unit: the pocket's cell nearest the target",
         [] {
             fillWorld(2, ground, 2, 6, ground + 1, 6, Stone);
             fillWorld(3, ground, 3, 5, ground + 1, 5, Air);
         },
         {12, ground, 6},
         {5, ground, 5}},
        {"a pocket of one cell: the unit's own",
         [] {
             fillWorld(3, ground, 3, 5, ground + 1, 5, Stone);
             fillWorld(4, ground, 4, 4, ground + 1, 4, Air);
         },
         {12, ground, 6},
         {4, ground, 4}},
    };
    for (const Case& c : cases) {
        World& world = useSmallFlatWorld();
        c.build();
        const Unit unit = unitAt(Cell(4, ground, 4));
        CellPath path{nullptr, -1};
        const Cell end = findPathOrNearest(path, testSearch(), world, unit, c.target);
        EXPECT_TRUE(end == c.end) << c.name << ": " << toText(end);
        ASSERT_GE(path.last, 0) << c.name;
        EXPECT_TRUE(path.cells[path.last] == end) << c.name;
        EXPECT_TRUE(path.cells[0] == unit.position) << c.name;
        std::vector<Cell> cells(path.cells, path.cells + path.last + 1);
        expectLegalMoves(world, cells);
        if (end == c.target) {
            std::vector<Cell> design = pathBetween(world, unit.position, c.target);
            EXPECT_EQ(describe(cells), describe(design)) << c.name << ": not findPath's own path";
        } else {
            // The path to a substitute is as short as any path there.
            EXPECT_EQ((size_t)path.last + 1, pathBetween(world, unit.position, end).size()) << c.name;
        }
        freePath(path);
    }
}

// A target as far out as a cell can name is still measured exactly (no overflow of its squared
// distance): the unit walks to the edge of the world that faces it, on its own row.
TEST(FindPathOrNearest, ATargetAsFarOutAsACellGoesLeadsToTheFacingEdge) {
    World& world = useSmallFlatWorld();
    const Unit unit = unitAt(Cell(4, ground, 4));
    CellPath path{nullptr, -1};
    const Cell end = findPathOrNearest(path, testSearch(), world, unit, Cell(INT32_MIN, ground, 4));
    EXPECT_TRUE(end == Cell(1, ground, 4)) << toText(end);
    EXPECT_EQ(path.last, 3);
    freePath(path);
}
