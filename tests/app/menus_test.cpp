// What the menus hold and what the graphics entries that need no window do.
#include "app/menus.h"

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/video.h"
#include "app/view.h"
#include "tests/world/known_world_fixture.h"

TEST(MenuLists, OptionsFrameTheSoundEntryWithNotes) {
    MenuList options = optionsMenuList();
    ASSERT_EQ(options.entries.size(), 8u);
    EXPECT_EQ(options.entries[0], "Options");
    EXPECT_EQ(options.entries[4], "\x0ESound\x0E");
    EXPECT_EQ(options.entries[6], "Back");
    EXPECT_EQ(options.entries[7], "Quit");
}

TEST(MenuLists, GraphicsLabelsNameEverySettingsState) {
    const int32_t swapBefore = swapControl, smoothBefore = worldMesh.smoothTerrain,
                  fogBefore = worldMesh.hideFog, fullBefore = fullScreen, invertBefore = invertColours;
    swapControl = 0, worldMesh.smoothTerrain = 0, worldMesh.hideFog = 0, fullScreen = 0, invertColours = 0;
    EXPECT_EQ(graphicsMenuList().entries,
              (std::vector<std::string>{"Graphics", "Fastest FPS", "Blocky Terrain", "Show Fog of War",
                                        "Windowed", "Pretty", "Back"}));
    swapControl = 1, worldMesh.smoothTerrain = -1, worldMesh.hideFog = -1, fullScreen = -1,
    invertColours = -1;
    EXPECT_EQ(graphicsMenuList().entries,
              (std::vector<std::string>{"Graphics", "Frame/Refresh Synch", "Smooth Terrain",
                                        "Hide Fog of War", "Full Screen", "Ugly", "Back"}));
    swapControl = swapBefore, worldMesh.smoothTerrain = smoothBefore, worldMesh.hideFog = fogBefore;
    fullScreen = fullBefore, invertColours = invertBefore;
}

// The terrain and fog entries act on the global world mesh; a one-block known world shows whether they
// rebuilt it.
class GraphicsChoices : public testing::Test {
  protected:
    WorldMesh saved;
    void SetUp() override {
        saved = worldMesh;
        constructWorldMesh(worldMesh);
        useKnownWorld(8, 8, 8);
        fillKnown(4, 4, 4, 4, 4, 4, Stone);
        viewBox.min = Vector3(1, 1, 1);
        viewBox.max = Vector3(8, 8, 8);
    }
    void TearDown() override {
        destroyWorldMesh(worldMesh);
        worldMesh = saved;
        releaseKnownWorld();
        gameStarted = 0;
    }
};

TEST_F(GraphicsChoices, TerrainAndFogRebuildAtOnceOnlyDuringAGame) {
    for (int32_t item : {2, 3}) {
        destroyWorldMesh(worldMesh);
        constructWorldMesh(worldMesh);
        gameStarted = 0;
        applyGraphicsChoice(item); // from the main menu: the flag only
        EXPECT_EQ(worldMesh.faceRecordCount, 0) << item;
        gameStarted = -1;
        applyGraphicsChoice(item); // back to the start-up flags, now with a rebuild
        EXPECT_EQ(worldMesh.smoothTerrain, -1) << item;
        EXPECT_EQ(worldMesh.hideFog, 0) << item;
        EXPECT_EQ(worldMesh.faceRecordCount, 1) << item; // the stone block's record
    }
}

TEST_F(GraphicsChoices, InversionFlipsAndFlipsBack) {
    applyGraphicsChoice(5);
    EXPECT_EQ(invertColours, -1);
    applyGraphicsChoice(5);
    EXPECT_EQ(invertColours, 0);
}
