// Sight tree shape and the vision walks: reach in open air, the radius boundary, opaque cells, shared
// viewers, balance of counts over many walks, and eyes the walks cannot use.
#include "sim/vision.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "sim/exploration.h"
#include "sim/grid.h"
#include "tests/sim/world_fixture.h"

namespace {

struct Offset {
    int dx, dy, dz;
};

Offset offsetOf(const SightCube& cube, const SightCell* c) {
    int i = (int)(c - cube.cells);
    return {i / (sightSpan * sightSpan) - sightReach, i / sightSpan % sightSpan - sightReach,
            i % sightSpan - sightReach};
}

int shellOf(Offset o) { return std::max({std::abs(o.dx), std::abs(o.dy), std::abs(o.dz)}); }

size_t countEqual(const BlockGrid& grid, uint8_t value) {
    size_t n = 0;
    for (size_t i = 0; i < grid.byteCount; ++i) n += grid.cells[i] == value;
    return n;
}

size_t countList(const SightCube& cube, const SightCell* node, size_t& outOfOrder, size_t& outerShell) {
    size_t n = 1;
    for (const SightCell* c = node->firstChild; c; c = c->nextSibling) {
        if (c->nextSibling && !(c > c->nextSibling)) ++outOfOrder; // array order is (dx, dy, dz) order
        if (shellOf(offsetOf(cube, c)) == sightReach) ++outerShell;
        n += countList(cube, c, outOfOrder, outerShell);
    }
    return n;
}

} // namespace

TEST(SightTree, EveryShellHangsFromTheShellInside) {
    std::unique_ptr<SightCube> owned(new SightCube);
    SightCube& cube = *owned;
    linkSightCube(cube);
    size_t faults = 0;
    for (const SightCell& c : cube.cells) {
        Offset v = offsetOf(cube, &c);
        if (shellOf(v) == 0) continue;
        if (!c.parent) {
            ++faults;
            continue;
        }
        Offset q = offsetOf(cube, c.parent);
        if (shellOf(q) != shellOf(v) - 1) ++faults;
        if (c.step.x != v.dx - q.dx || c.step.y != v.dy - q.dy || c.step.z != v.dz - q.dz) ++faults;
        if (std::fabs(c.step.x) > 1 || std::fabs(c.step.y) > 1 || std::fabs(c.step.z) > 1) ++faults;
        if (c.parent->distance > c.distance) ++faults;
        if (c.distance != std::sqrt((float)(v.dx * v.dx + v.dy * v.dy + v.dz * v.dz))) ++faults;
    }
    EXPECT_EQ(faults, 0u);

    const SightCell* centre = &sightCellAt(cube, 0, 0, 0);
    EXPECT_EQ(centre->parent, nullptr);
    int children = 0;
    for (const SightCell* c = centre->firstChild; c; c = c->nextSibling) ++children;
    EXPECT_EQ(children, 26);

    // Shells 0..30 are all linked, in descending order within each list; shell 31 is in none.
    size_t outOfOrder = 0, outerShell = 0;
    EXPECT_EQ(countList(cube, centre, outOfOrder, outerShell), 61u * 61u * 61u);
    EXPECT_EQ(outOfOrder, 0u);
    EXPECT_EQ(outerShell, 0u);

    struct Case {
        Offset v, parent;
    } cases[] = {
        {{2, 1, 0}, {1, 1, 0}},
        {{3, 1, 0}, {2, 1, 0}},
        {{31, 15, -7}, {30, 15, -7}},
        {{-5, 2, 3}, {-4, 2, 2}},
    };
    for (const Case& c : cases) {
        Offset q = offsetOf(cube, sightCellAt(cube, c.v.dx, c.v.dy, c.v.dz).parent);
        EXPECT_TRUE(q.dx == c.parent.dx && q.dy == c.parent.dy && q.dz == c.parent.dz)
            << c.v.dx << " " << c.v.dy << " " << c.v.dz << " -> " << q.dx << " " << q.dy << " " << q.dz;
    }

    // The walks' tree holds every linked cell once, the centre first with all of them in its subtree.
    const SightTree& tree = ensureSightTree();
    ASSERT_EQ(tree.walkOrder.size(), 61u * 61u * 61u);
    EXPECT_EQ(tree.walkOrder[sightRoot].subtreeEnd, 61 * 61 * 61);
    EXPECT_EQ(tree.walkOrder[sightRoot].distanceSquared, 0);
}

// 39,955 cells: the 33,401 within distance 20 and the ring of their children just outside.
TEST(Vision, OpenAirWalkReachesTheBallAndItsRim) {
    SightTree& tree = ensureSightTree();
    World& world = useOpenWorld(64, 64, 64);
    const Cell eye(32, 32, 32);
    visionAdd(world, tree, sightRoot, eye, 20);
    EXPECT_EQ(countEqual(world.visitGrid, 1), 39955u);
    size_t inBall = 0, inBallSeen = 0;
    forEachCell(world, [&](int x, int y, int z) {
        if ((x - 32) * (x - 32) + (y - 32) * (y - 32) + (z - 32) * (z - 32) > 400) return;
        ++inBall;
        inBallSeen += blockAt(world.visitGrid, x, y, z) == 1 && knownAt(world, x, y, z) == Air;
    });
    EXPECT_EQ(inBall, 33401u);
    EXPECT_EQ(inBallSeen, 33401u);

    visionRemove(world, tree, sightRoot, eye, 20);
    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u);
    EXPECT_EQ(countKnown(world, Fog), 39955u);
}

// A node whose distance equals the radius is expanded: its child one cell further out is seen.
TEST(Vision, NodeAtTheRadiusIsExpanded) {
    SightTree& tree = ensureSightTree();
    World& world = useOpenWorld(64, 64, 64);
    struct Case {
        float radius;
        int dx;
        bool seen;
    } cases[] = {
        {20, 21, true}, {19.999f, 21, false}, {1, 2, true}, {0.999f, 2, false}, {0, 1, true}, {0, 2, false},
    };
    for (const Case& c : cases) {
        visionAdd(world, tree, sightRoot, Cell(32, 32, 32), c.radius);
        EXPECT_EQ(blockAt(world.visitGrid, 32 + c.dx, 32, 32), c.seen ? 1 : 0) << c.radius;
        visionRemove(world, tree, sightRoot, Cell(32, 32, 32), c.radius);
    }
    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u);
}

TEST(Vision, SolidEyeSeesOnlyItself) {
    SightTree& tree = ensureSightTree();
    World& world = useSmallWorld(12, 12, 40);
    ASSERT_TRUE(isSolid(blockAt(world.worldGrid, 5, 12, 5)));
    visionAdd(world, tree, sightRoot, Cell(5, 12, 5), 20);
    EXPECT_EQ(nonZeroCount(world.visitGrid), 1u);
    EXPECT_EQ(blockAt(world.visitGrid, 5, 12, 5), 1);
    EXPECT_EQ(knownAt(world, 5, 12, 5), blockAt(world.worldGrid, 5, 12, 5));
    EXPECT_EQ(countKnown(world, Border), 12u * 12u * 40u - 1);
}

TEST(Vision, SharedCellTurnsToFogWhenTheLastViewerLeaves) {
    SightTree& tree = ensureSightTree();
    World& world = useOpenWorld(64, 64, 64);
    const Cell a(30, 32, 32), b(34, 32, 32);
    visionAdd(world, tree, sightRoot, a, 20);
    visionAdd(world, tree, sightRoot, b, 20);
    EXPECT_EQ(blockAt(world.visitGrid, 32, 32, 32), 2);
    visionRemove(world, tree, sightRoot, a, 20);
    EXPECT_EQ(blockAt(world.visitGrid, 32, 32, 32), 1);
    EXPECT_EQ(knownAt(world, 32, 32, 32), Air);
    EXPECT_EQ(knownAt(world, 10, 32, 32), Fog); // only a saw it
    visionRemove(world, tree, sightRoot, b, 20);
    EXPECT_EQ(knownAt(world, 32, 32, 32), Fog);
    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u);
}

// Water and leaves are seen through; stone is seen and hides the cell behind it. After the viewer has
// gone each keeps its true code and only the air turns to fog.
TEST(Vision, SeenCodesOutlastTheViewer) {
    SightTree& tree = ensureSightTree();
    World& world = useOpenWorld(64, 64, 64);
    blockAt(world.worldGrid, 34, 32, 32) = Stone;
    blockAt(world.worldGrid, 32, 32, 34) = Water;
    blockAt(world.worldGrid, 32, 34, 32) = Leaves;
    visionAdd(world, tree, sightRoot, Cell(32, 32, 32), 20);
    visionRemove(world, tree, sightRoot, Cell(32, 32, 32), 20);
    struct Case {
        int x, y, z;
        uint8_t known;
    } cases[] = {
        {34, 32, 32, Stone},  {35, 32, 32, Border}, {32, 32, 34, Water}, {32, 32, 35, Fog},
        {32, 34, 32, Leaves}, {32, 35, 32, Fog},    {32, 32, 32, Fog},
    };
    for (const Case& c : cases)
        EXPECT_EQ(knownAt(world, c.x, c.y, c.z), c.known) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u);
}

// Eyes outside the grid, a null node and absent grids do nothing. A remove without its add from a ring
// cell (Air in the known world until seen) counts that cell down and goes no further.
TEST(Vision, UnusableEyesStayInsideTheGrid) {
    SightTree& tree = ensureSightTree();
    World& world = useOpenWorld(40, 40, 40);
    const Cell outside[] = {Cell(-2, 20, 20), Cell(20, 42, 20), Cell(20, 20, INT32_MAX),
                            Cell(INT32_MIN, 20, 20)};
    for (const Cell& eye : outside) {
        visionAdd(world, tree, sightRoot, eye, 20);
        visionRemove(world, tree, sightRoot, eye, 20);
    }
    SightTree empty = {};
    for (int32_t node : {-1, (int32_t)tree.walkOrder.size(), INT32_MAX}) {
        visionAdd(world, tree, node, Cell(20, 20, 20), 20);
        visionRemove(world, tree, node, Cell(20, 20, 20), 20);
    }
    visionAdd(world, empty, sightRoot, Cell(20, 20, 20), 20);
    visionRemove(world, empty, sightRoot, Cell(20, 20, 20), 20);
    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u);
    EXPECT_EQ(countKnown(world, Border), 40u * 40u * 40u);

    visionRemove(world, tree, sightRoot, Cell(0, 20, 20), 20);
    EXPECT_EQ(nonZeroCount(world.visitGrid), 1u);
    EXPECT_EQ(blockAt(world.visitGrid, 0, 20, 20), 255);
    EXPECT_EQ(countKnown(world, Border), 40u * 40u * 40u);

    useSmallWorld(-1, 4, 4);
    visionAdd(world, tree, sightRoot, Cell(2, 2, 2), 20);
    visionRemove(world, tree, sightRoot, Cell(2, 2, 2), 20);

    for (BlockGrid* missing : {&world.knownGrid, &world.visitGrid}) {
        useOpenWorld(8, 8, 8);
        freeGrid(*missing);
        visionAdd(world, tree, sightRoot, Cell(4, 4, 4), 20);
        visionRemove(world, tree, sightRoot, Cell(4, 4, 4), 20);
    }
}

// Many viewers coming and going in random order over the explored default world, eyes anywhere from the
// ring to deep rock: the counts balance to zero and every seen air cell ends as fog.
TEST(VisionDefaultWorld, RandomWalksBalance) {
    SightTree& tree = ensureSightTree();
    World& world = useDefaultWorld();
    floodReveal(world, Cell(512, 24, 512), 4096);
    floodToFog(world, Cell(512, 24, 512), 4096);
    visionAdd(world, tree, sightRoot, Cell(504, 19, 520), 20);
    EXPECT_EQ(knownAt(world, 504, 19, 520), Air);
    EXPECT_EQ(knownAt(world, 504, 17, 520), Grass);

    std::mt19937 random(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<Cell> active = {Cell(504, 19, 520)};
    for (int i = 0; i < 400; ++i) {
        if (!active.empty() && pick(0, 2) == 0) {
            size_t k = (size_t)pick(0, (int)active.size() - 1);
            visionRemove(world, tree, sightRoot, active[k], 20);
            active.erase(active.begin() + (long)k);
            continue;
        }
        Cell eye = pick(0, 3) == 0 ? Cell(pick(0, 1025), pick(0, 41), pick(0, 1025))
                                   : Cell(pick(440, 584), pick(14, 30), pick(440, 584));
        visionAdd(world, tree, sightRoot, eye, 20);
        active.push_back(eye);
    }
    std::shuffle(active.begin(), active.end(), random);
    for (const Cell& eye : active) visionRemove(world, tree, sightRoot, eye, 20);

    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u);
    EXPECT_EQ(cellsNotShowingTheTruth(world), 0u);
}
