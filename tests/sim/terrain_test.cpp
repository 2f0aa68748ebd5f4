// Terrain generation: the column rules on the default world's known columns, the ring, the initial
// known world, a pinned whole-world checksum, and odd arguments on small worlds.
#include "sim/terrain.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/grid.h"
#include "tests/sim/world_fixture.h"
#include "tests/support/resident_pages.h"

namespace {

// Cells of the six outer planes of worldGrid that are not Border.
size_t openRingCells(const World& world) {
    size_t open = 0;
    forEachCell(world, [&](int x, int y, int z) {
        if (!inInterior(world, x, y, z) && blockAt(world.worldGrid, x, y, z) != Border) ++open;
    });
    return open;
}

std::vector<size_t> codeHistogram(const BlockGrid& grid) {
    std::vector<size_t> counts(256, 0);
    for (size_t i = 0; i < grid.byteCount; ++i) ++counts[grid.cells[i]];
    return counts;
}

} // namespace

TEST(TerrainDefaultWorld, ColumnsHoldTheirLayers) {
    const World& world = useDefaultWorld();
    struct Span {
        int from, to;
        uint8_t code;
    };
    struct Case {
        int x, z;
        std::vector<Span> spans;
    } cases[] = {
        // h = 20, pocket r = 4
        {1,
         1,
         {{0, 0, Border},
          {1, 1, Stone},
          {2, 9, Air},
          {10, 16, Stone},
          {17, 19, Earth},
          {20, 20, Grass},
          {21, 40, Air},
          {41, 41, Border}}},
        // h = 21 and a tree, its leaves in the four side columns at 23 and 24
        {3, 3, {{18, 21, Earth}, {22, 24, Trunk}, {25, 25, Leaves}, {26, 40, Air}}},
        {3, 4, {{23, 24, Leaves}}},
        {4, 3, {{23, 24, Leaves}}},
        {3, 2, {{23, 24, Leaves}}},
        {2, 3, {{23, 24, Leaves}}},
        // h = 19, no pocket
        {512, 512, {{0, 0, Border}, {1, 15, Stone}, {16, 18, Earth}, {19, 19, Grass}, {20, 40, Air}}},
        // h = 17 equals the water level: dry land
        {504, 520, {{14, 16, Earth}, {17, 17, Grass}, {18, 40, Air}}},
        // h = 15: a lake floor with water up to the water level
        {55, 28, {{12, 15, Earth}, {16, 17, Water}, {18, 40, Air}, {41, 41, Border}}},
    };
    for (const Case& c : cases)
        for (const Span& s : c.spans)
            for (int y = s.from; y <= s.to; ++y)
                EXPECT_EQ(blockAt(world.worldGrid, c.x, y, c.z), s.code)
                    << "column " << c.x << ", " << c.z << " level " << y;
}

TEST(TerrainDefaultWorld, RingIsSolidAndUnusedCodesNeverOccur) {
    const World& world = useDefaultWorld();
    EXPECT_EQ(openRingCells(world), 0u);
    std::vector<size_t> counts = codeHistogram(world.worldGrid);
    for (int code : {4, 8, 10}) EXPECT_EQ(counts[code], 0u) << code;
    for (int code = 11; code < 256; ++code) EXPECT_EQ(counts[code], 0u) << code;
    for (int code : {Air, Earth, Grass, Water, Trunk, Leaves, Border, Stone})
        EXPECT_GT(counts[code], 0u) << code;
}

TEST(TerrainDefaultWorld, KnownWorldStartsUnseenAndVisitGridClear) {
    const World& world = useDefaultWorld();
    size_t wrong = 0;
    forEachCell(world, [&](int x, int y, int z) {
        if (knownAt(world, x, y, z) != (inInterior(world, x, y, z) ? Border : Air)) ++wrong;
    });
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u);
}

// Pinned after the column facts held, and matched against a direct, unoptimised evaluation of the
// column rules: any change to the world shows here first.
TEST(TerrainDefaultWorld, WholeWorldChecksumIsPinned) {
    const World& world = useDefaultWorld();
    EXPECT_EQ(world.worldGrid.byteCount, 1026u * 1026u * 42u);
    EXPECT_EQ(checksum(world.worldGrid), 0x933d0158e438b21aull);
}

// A column depends on its coordinates and the arguments only: a small world's interior is the same as
// the default world's there. 31 and 20 are no tree lattice lines, so no tree outside it drops leaves in.
TEST(Terrain, SmallWorldInteriorMatchesTheDefaultWorld) {
    const World& small = useSmallWorld(30, 19, 40);
    const World& world = useDefaultWorld();
    size_t differing = 0;
    for (int x = 1; x <= 30; ++x)
        for (int z = 1; z <= 19; ++z)
            for (int y = 1; y <= 40; ++y)
                differing += blockAt(world.worldGrid, x, y, z) != blockAt(small.worldGrid, x, y, z);
    EXPECT_EQ(differing, 0u);
}

// Arguments that put trees, surfaces or water outside the column keep the ring whole and end.
TEST(Terrain, OddArgumentsKeepTheRingSolid) {
    struct Case {
        int height, low, waterLevel, high;
    } cases[] = {
        {14, 12, 1, 12}, // flat ground at 12: the tree at (3, 3) would put leaves into the top ring
        {10, -50, 1000000000, 100},
        {10, 100, 17, 200},
        {10, INT_MIN, INT_MAX, INT_MAX},
        {0, 14, 17, 25},
    };
    for (const Case& c : cases) {
        const World& world = useSmallWorld(9, 9, c.height, c.low, c.waterLevel, c.high);
        ASSERT_NE(world.worldGrid.cells, nullptr);
        EXPECT_EQ(openRingCells(world), 0u) << c.low << " " << c.waterLevel << " " << c.high;
        std::vector<size_t> counts = codeHistogram(world.worldGrid);
        for (int code : {4, 8, 10}) EXPECT_EQ(counts[code], 0u);
    }
    const World& world = useSmallWorld(9, 9, 14, 12, 1, 12);
    for (auto side : {std::pair<int, int>{3, 2}, {2, 3}, {3, 4}, {4, 3}})
        EXPECT_EQ(blockAt(world.worldGrid, side.first, 14, side.second), Leaves);
    EXPECT_EQ(blockAt(world.worldGrid, 3, 14, 3), Trunk);
}

// Sizes outside the range, and sizes within it whose grids are more memory than any machine has
// (2^48 bytes each, beyond the address space), leave no grids, and the world can be made again after.
TEST(Terrain, UnusableWorldSizeLeavesNoGrids) {
    struct Case {
        int sizeX, sizeZ, height;
    } cases[] = {{-1, 4, 4}, {maxWorldSize + 1, 4, 4}, {maxWorldSize, maxWorldSize, maxWorldSize}};
    World world = {};
    for (const Case& c : cases) {
        makeSmallWorld(world, 6, 6, 6);
        ASSERT_NE(world.worldGrid.cells, nullptr);
        makeSmallWorld(world, c.sizeX, c.sizeZ, c.height);
        for (const BlockGrid* grid : {&world.worldGrid, &world.knownGrid, &world.visitGrid}) {
            EXPECT_EQ(grid->cells, nullptr) << c.sizeX << " " << c.height;
            EXPECT_EQ(grid->byteCount, 0u);
            EXPECT_EQ(grid->mappedBytes, 0u);
            EXPECT_FALSE(gridFitsWorld(world, *grid));
        }
    }
    BlockGrid alone = {};
    createGrid(alone, world, GridPages::Huge); // the last case's size: 2^48 bytes
    EXPECT_EQ(alone.cells, nullptr);
    makeSmallWorld(world, 6, 6, 6);
    EXPECT_TRUE(gridFitsWorld(world, world.worldGrid));
    freeWorld(world);
    EXPECT_EQ(world.worldGrid.cells, nullptr);
}

// Slabs meet at planes where no tree can drop leaves across, so every slab count gives the one-thread
// world to the byte: on small worlds with trees on slab edges, with steep odd arguments whose leaves
// meet high neighbours, and on the default world, whose checksum is pinned above.
TEST(Terrain, EverySlabCountGivesTheSameWorld) {
    struct Case {
        int sizeX, sizeZ, height, low, waterLevel, high;
    } cases[] = {
        {48, 20, 40, 14, 17, 25},
        {31, 9, 30, 2, 3, 60},    // steep: neighbours up to several levels apart
        {7, 7, 14, 12, 1, 12},    // narrower than the slab counts
        {100, 3, 12, -20, 0, 30}, // leaves and pockets cut off at the top and bottom
    };
    World one = {}, cut = {};
    for (const Case& c : cases) {
        one.sizeX = cut.sizeX = c.sizeX;
        one.sizeZ = cut.sizeZ = c.sizeZ;
        one.height = cut.height = c.height;
        generateTerrainInSlabs(one, c.low, c.waterLevel, c.high, 1);
        for (int slabs : {0, 2, 3, 4, 7, 200}) {
            generateTerrainInSlabs(cut, c.low, c.waterLevel, c.high, slabs);
            ASSERT_EQ(cut.worldGrid.byteCount, one.worldGrid.byteCount);
            EXPECT_EQ(std::memcmp(cut.worldGrid.cells, one.worldGrid.cells, one.worldGrid.byteCount), 0)
                << c.sizeX << " x " << c.sizeZ << ", " << slabs << " slabs";
            EXPECT_EQ(std::memcmp(cut.knownGrid.cells, one.knownGrid.cells, one.knownGrid.byteCount), 0);
            EXPECT_EQ(nonZeroCount(cut.visitGrid), 0u);
        }
    }
    freeWorld(one);
    freeWorld(cut);

    World world = {1024, 1024, 40, {}, {}, {}};
    for (int slabs : {1, 3, 4}) {
        generateTerrainInSlabs(world, 14, 17, 25, slabs);
        EXPECT_EQ(residentPages(world.knownGrid), 0u) << "a new known world is all unseen without a write";
        EXPECT_EQ(checksum(world.worldGrid), 0x933d0158e438b21aull) << slabs << " slabs";
        EXPECT_EQ(knownChecksum(world), knownChecksum(useDefaultWorld()));
    }
    freeWorld(world);
}
