// What the game's own start-up and set-up leave in the world: a changed size, water level or start of
// the exploration shows here as a changed checksum, before any picture is judged.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/video_textures.h"
#include "app/world_making.h"
#include "saves/save_file.h"
#include "sim/grid.h"
#include "sim/path_finding_far.h"
#include "sim/vision.h"
#include "tests/sim/world_fixture.h"
#include "world/minimap.h"

TEST(StartWorld, GenerationAndExplorationLeaveThePinnedWorlds) {
    World world{};
    generateStartWorld(world);
    EXPECT_EQ(world.sizeX, 1024);
    EXPECT_EQ(world.sizeZ, 1024);
    EXPECT_EQ(world.height, 40);
    EXPECT_EQ(checksum(world.worldGrid), 0x933d0158e438b21aull); // the default world of the terrain tests
    uint64_t unexplored = knownChecksum(world);

    VideoTextures noContext{}; // no window, so the texture calls do nothing
    Minimap minimap;
    constructMinimap(minimap);
    exploreStartRegion(world, minimap, noContext);
    EXPECT_NE(knownChecksum(world), unexplored);
    EXPECT_EQ(knownChecksum(world), 0xcbe3b2f0afc630e7ull);
    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u); // the fog pass clears the reveal pass's marks
    EXPECT_EQ(knownAt(world, 512, 24, 512), Fog);
    freeMinimap(minimap);
    freeWorld(world);
}

// The helper makes the same world, and its path regions, and a second finish is harmless.
TEST(StartWorld, MadeOnAHelperAndTakenOverAtTheJoin) {
    World world{};
    SightTree tree{};
    PathSearch search{};
    WorldMaking making;
    EXPECT_TRUE(worldMade(making)); // nothing started
    startWorldMaking(making, world, tree, &search);
    while (!worldMade(making)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    finishWorldMaking(making);
    finishWorldMaking(making);
    EXPECT_EQ(checksum(world.worldGrid), 0x933d0158e438b21aull);
    EXPECT_FALSE(tree.walkOrder.empty());
    EXPECT_TRUE(making.checksumTaken) << "the save identity's checksum comes with the world";
    EXPECT_EQ(making.trueWorldChecksum, worldChecksum(world.worldGrid));
    ASSERT_NE(search.regions, nullptr) << "no order's frame is to wait for the regions";
    EXPECT_EQ(pathRegionsFor(search, world), search.regions) << "made for this world";
    releasePathTables(search);
    freeWorld(world);
}
