// Exploration flood: the region's boundary, solid starts, the cave pockets it must never reach, and the
// state both passes leave behind for the vision walks.
#include "sim/exploration.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "sim/grid.h"
#include "tests/sim/world_fixture.h"

namespace {

bool unchanged(const World& world, const std::vector<uint8_t>& before) { return knownCodes(world) == before; }

} // namespace

TEST(ExplorationDefaultWorld, BothPassesLeaveFogOverTrueCodesAndClearMarks) {
    World& world = useDefaultWorld();
    const Cell start(512, 24, 512);
    floodReveal(world, start, 4096);
    EXPECT_EQ(knownAt(world, 512, 24, 512), Air);
    EXPECT_EQ(blockAt(world.visitGrid, 512, 24, 512), 1);
    size_t marked = nonZeroCount(world.visitGrid);
    EXPECT_GT(marked, 200000u); // far beyond the stack's first 20000 slots

    floodToFog(world, start, 4096);
    EXPECT_EQ(knownAt(world, 512, 24, 512), Fog);
    EXPECT_EQ(knownAt(world, 512, 19, 512), Grass);
    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u);

    // Seen cells hold their true code, or Fog for air; unseen ones stay Border (the ring Air).
    size_t wrong = 0, seenWater = 0, seenLeaves = 0, pocketCells = 0;
    forEachCell(world, [&](int x, int y, int z) {
        uint8_t known = knownAt(world, x, y, z), truth = blockAt(world.worldGrid, x, y, z);
        uint8_t unseen = inInterior(world, x, y, z) ? Border : Air;
        if (known == unseen) return;
        seenWater += known == Water;
        seenLeaves += known == Leaves;
        if (known != (truth == Air ? (uint8_t)Fog : truth)) ++wrong;
    });
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(seenWater, 0u);
    EXPECT_GT(seenLeaves, 0u);

    // The sealed pockets under the region stay unseen.
    size_t seenDeep = 0;
    for (int x = 448; x <= 576; ++x)
        for (int z = 448; z <= 576; ++z)
            for (int y = 1; y <= 10; ++y) {
                pocketCells += blockAt(world.worldGrid, x, y, z) == Air;
                seenDeep += knownAt(world, x, y, z) != Border;
            }
    EXPECT_GT(pocketCells, 0u);
    EXPECT_EQ(seenDeep, 0u);
}

// In open air the region is exactly the ball: squared distance 4096 is in, 4097 is out.
TEST(Exploration, RegionIsTheBallAroundTheStart) {
    World& world = useOpenWorld(140, 140, 50);
    floodReveal(world, Cell(70, 25, 70), 4096);
    EXPECT_EQ(knownAt(world, 134, 25, 70), Air);    // (64, 0, 0): 4096
    EXPECT_EQ(knownAt(world, 134, 26, 70), Border); // (64, 1, 0): 4097
    EXPECT_EQ(knownAt(world, 70, 25, 6), Air);      // (0, 0, -64)
    size_t wrong = 0;
    for (int x = 1; x <= 140; ++x)
        for (int z = 1; z <= 140; ++z)
            for (int y = 1; y <= 50; ++y) {
                int d2 = (x - 70) * (x - 70) + (y - 25) * (y - 25) + (z - 70) * (z - 70);
                if (knownAt(world, x, y, z) != (d2 <= 4096 ? Air : Border)) ++wrong;
                if (blockAt(world.visitGrid, x, y, z) != (d2 <= 4096 ? 1 : 0)) ++wrong;
            }
    EXPECT_EQ(wrong, 0u);
}

TEST(Exploration, SolidStartRevealsOnlyItself) {
    World& world = useSmallWorld(12, 12, 40);
    uint8_t truth = blockAt(world.worldGrid, 5, 12, 5);
    ASSERT_TRUE(isSolid(truth));
    std::vector<uint8_t> known = knownCodes(world);
    known[cellOffset(world.knownGrid, 5, 12, 5)] = truth;

    floodReveal(world, Cell(5, 12, 5), 4096);
    EXPECT_TRUE(unchanged(world, known));
    EXPECT_EQ(nonZeroCount(world.visitGrid), 1u);
    floodToFog(world, Cell(5, 12, 5), 4096);
    EXPECT_TRUE(unchanged(world, known));
    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u);
}

// Starts the flood cannot use change nothing: the fog pass without its reveal, starts outside the grid.
TEST(Exploration, UnusableStartsChangeNothing) {
    World& world = useSmallWorld(12, 12, 40);
    std::vector<uint8_t> known = knownCodes(world);
    const Cell starts[] = {Cell(6, 30, 6), Cell(-2, 30, 6), Cell(6, 30, 14), Cell(6, INT32_MAX, 6),
                           Cell(INT32_MIN, 30, 6)};
    for (const Cell& start : starts) {
        floodToFog(world, start, 4096);
        if (!(start == Cell(6, 30, 6))) floodReveal(world, start, 4096);
        EXPECT_TRUE(unchanged(world, known)) << toText(start);
        EXPECT_EQ(nonZeroCount(world.visitGrid), 0u) << toText(start);
    }
    useSmallWorld(-1, 12, 40);
    floodReveal(world, Cell(6, 30, 6), 4096);
    floodToFog(world, Cell(6, 30, 6), 4096);

    // One grid missing while the others are there, or a grid left from another world size.
    for (BlockGrid* missing : {&world.knownGrid, &world.visitGrid}) {
        useSmallWorld(12, 12, 40);
        freeGrid(*missing);
        floodReveal(world, Cell(6, 30, 6), 4096);
        floodToFog(world, Cell(6, 30, 6), 4096);
    }
    useSmallWorld(12, 12, 40);
    const World wider = {30, 12, 40, {}, {}, {}};
    createGrid(world.visitGrid, wider, GridPages::Small);
    floodReveal(world, Cell(6, 30, 6), 4096);
    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u);
}
