// What the game's own start-up and set-up leave in the world: a changed size, water level or start of
// the exploration shows here as a changed checksum, before any picture is judged.
#include "app/startup.h"

#include <gtest/gtest.h>

#include "app/video_textures.h"
#include "tests/world/world_fixture.h"
#include "world/grid.h"

TEST(StartWorld, GenerationAndExplorationLeaveThePinnedWorlds) {
    generateStartWorld();
    defaultWorldCurrent() = false; // the explored known world is not the fixture's fresh one
    EXPECT_EQ(worldSizeX, 1024);
    EXPECT_EQ(worldSizeZ, 1024);
    EXPECT_EQ(worldHeight, 40);
    EXPECT_EQ(checksum(worldGrid), 0x933d0158e438b21aull); // the default world of the terrain tests
    uint64_t unexplored = checksum(knownGrid);

    VideoTextures noContext{}; // no window, so the texture calls do nothing
    exploreStartRegion(noContext);
    EXPECT_NE(checksum(knownGrid), unexplored);
    EXPECT_EQ(checksum(knownGrid), 0xcbe3b2f0afc630e7ull);
    EXPECT_EQ(nonZeroCount(visitGrid), 0u); // the fog pass clears the reveal pass's marks
    EXPECT_EQ(blockAt(knownGrid, 512, 24, 512), Fog);
}
