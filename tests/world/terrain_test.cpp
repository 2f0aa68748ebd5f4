// Terrain generation: the column rules on the default world's known columns, the ring, the initial
// known world, a pinned whole-world checksum, and odd arguments on small worlds.
#include "world/terrain.h"

#include <gtest/gtest.h>
#include <climits>
#include <vector>

#include "tests/world/world_fixture.h"
#include "world/grid.h"

namespace {

// Cells of the six outer planes of worldGrid that are not Border.
size_t openRingCells() {
    size_t open = 0;
    forEachCell([&](int x, int y, int z) {
        if (!inInterior(x, y, z) && blockAt(worldGrid, x, y, z) != Border) ++open;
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
    useDefaultWorld();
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
                EXPECT_EQ(blockAt(worldGrid, c.x, y, c.z), s.code)
                    << "column " << c.x << ", " << c.z << " level " << y;
}

TEST(TerrainDefaultWorld, RingIsSolidAndUnusedCodesNeverOccur) {
    useDefaultWorld();
    EXPECT_EQ(openRingCells(), 0u);
    std::vector<size_t> counts = codeHistogram(worldGrid);
    for (int code : {4, 8, 10}) EXPECT_EQ(counts[code], 0u) << code;
    for (int code = 11; code < 256; ++code) EXPECT_EQ(counts[code], 0u) << code;
    for (int code : {Air, Earth, Grass, Water, Trunk, Leaves, Border, Stone})
        EXPECT_GT(counts[code], 0u) << code;
}

TEST(TerrainDefaultWorld, KnownWorldStartsUnseenAndVisitGridClear) {
    useDefaultWorld();
    size_t wrong = 0;
    forEachCell([&](int x, int y, int z) {
        if (blockAt(knownGrid, x, y, z) != (inInterior(x, y, z) ? Border : Air)) ++wrong;
    });
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(nonZeroCount(visitGrid), 0u);
}

// Pinned after the column facts held, and matched against a direct, unoptimised evaluation of the
// column rules: any change to the world shows here first.
TEST(TerrainDefaultWorld, WholeWorldChecksumIsPinned) {
    useDefaultWorld();
    EXPECT_EQ(worldGrid.byteCount, 1026u * 1026u * 42u);
    EXPECT_EQ(checksum(worldGrid), 0x933d0158e438b21aull);
}

// A column depends on its coordinates and the arguments only: a small world's interior is the same as
// the default world's there. 31 and 20 are no tree lattice lines, so no tree outside it drops leaves in.
TEST(Terrain, SmallWorldInteriorMatchesTheDefaultWorld) {
    useSmallWorld(30, 19, 40);
    std::vector<uint8_t> small;
    for (int x = 1; x <= 30; ++x)
        for (int z = 1; z <= 19; ++z)
            for (int y = 1; y <= 40; ++y) small.push_back(blockAt(worldGrid, x, y, z));
    useDefaultWorld();
    size_t i = 0, differing = 0;
    for (int x = 1; x <= 30; ++x)
        for (int z = 1; z <= 19; ++z)
            for (int y = 1; y <= 40; ++y) differing += blockAt(worldGrid, x, y, z) != small[i++];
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
        useSmallWorld(9, 9, c.height, c.low, c.waterLevel, c.high);
        ASSERT_NE(worldGrid.cells, nullptr);
        EXPECT_EQ(openRingCells(), 0u) << c.low << " " << c.waterLevel << " " << c.high;
        std::vector<size_t> counts = codeHistogram(worldGrid);
        for (int code : {4, 8, 10}) EXPECT_EQ(counts[code], 0u);
    }
    useSmallWorld(9, 9, 14, 12, 1, 12);
    for (auto side : {std::pair<int, int>{3, 2}, {2, 3}, {3, 4}, {4, 3}})
        EXPECT_EQ(blockAt(worldGrid, side.first, 14, side.second), Leaves);
    EXPECT_EQ(blockAt(worldGrid, 3, 14, 3), Trunk);
}

TEST(Terrain, UnusableWorldSizeLeavesNoGrids) {
    for (int size : {-1, maxWorldSize + 1}) {
        useSmallWorld(size, 4, 4);
        EXPECT_EQ(worldGrid.cells, nullptr);
        EXPECT_EQ(knownGrid.cells, nullptr);
        EXPECT_EQ(visitGrid.cells, nullptr);
    }
}
