// The known world's stored form: every code reads back as written, on the ring and inside, a new grid
// reads all unseen, and whole-world copies in and out agree with the cell-by-cell form.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/grid.h"
#include "tests/sim/world_fixture.h"

namespace {

World smallKnownWorld() {
    World world = {3, 4, 5, {}, {}, {}};
    createGrid(world.knownGrid, world, GridPages::Small);
    return world;
}

uint8_t codeFor(int x, int y, int z) {
    const uint8_t codes[] = {Air, Earth, Grass, Water, Trunk, Leaves, Border, Fog, Stone, 4, 10, 200};
    return codes[(x * 7 + y * 3 + z * 5) % 12];
}

} // namespace

TEST(KnownGrid, NewGridIsUnseenAndEveryCodeReadsBackAsWritten) {
    World world = smallKnownWorld();
    ASSERT_TRUE(gridFitsWorld(world, world.knownGrid));
    forEachCell(world, [&](int x, int y, int z) {
        EXPECT_EQ(knownAt(world, x, y, z), inInterior(world, x, y, z) ? Border : Air)
            << x << " " << y << " " << z;
    });
    EXPECT_EQ(nonZeroCount(world.knownGrid), 0u) << "unseen is stored as zero";

    forEachCell(world, [&](int x, int y, int z) { setKnown(world, x, y, z, codeFor(x, y, z)); });
    size_t wrong = 0;
    forEachCell(world, [&](int x, int y, int z) { wrong += knownAt(world, x, y, z) != codeFor(x, y, z); });
    EXPECT_EQ(wrong, 0u);
    freeWorld(world);
}

// readKnownColumns of a few columns, of all of them, and writeKnownCodes of what was read.
TEST(KnownGrid, ColumnCopiesMatchTheCells) {
    World world = smallKnownWorld();
    forEachCell(world, [&](int x, int y, int z) { setKnown(world, x, y, z, codeFor(x, y, z)); });
    const int column = world.height + 2;

    std::vector<uint8_t> part(2 * 3 * column);
    readKnownColumns(world, 3, 4, 1, 3, part.data()); // x = 4 and z = 1 are ring columns
    size_t wrong = 0;
    for (int x = 3; x <= 4; ++x)
        for (int z = 1; z <= 3; ++z)
            for (int y = 0; y < column; ++y)
                wrong += part[((x - 3) * 3 + (z - 1)) * column + y] != codeFor(x, y, z);
    EXPECT_EQ(wrong, 0u);

    const std::vector<uint8_t> codes = knownCodes(world);
    World copy = smallKnownWorld();
    writeKnownCodes(copy, codes.data());
    EXPECT_EQ(knownCodes(copy), codes);
    EXPECT_EQ(std::vector<uint8_t>(copy.knownGrid.cells, copy.knownGrid.cells + copy.knownGrid.byteCount),
              std::vector<uint8_t>(world.knownGrid.cells, world.knownGrid.cells + world.knownGrid.byteCount));

    World fresh = smallKnownWorld(), unseen = smallKnownWorld(); // codes all unseen write nothing
    writeKnownCodes(unseen, knownCodes(fresh).data());
    EXPECT_EQ(nonZeroCount(unseen.knownGrid), 0u);
    for (World* w : {&world, &copy, &fresh, &unseen}) freeWorld(*w);
}
