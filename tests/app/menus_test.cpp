// What the menus hold and what the graphics entries that need no window do.
#include "app/menus.h"

#include <gtest/gtest.h>

#include "tests/app/game_fixture.h"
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
    Settings settings{};
    EXPECT_EQ(graphicsMenuList(settings).entries,
              (std::vector<std::string>{"Graphics", "Fastest FPS", "Blocky Terrain", "Show Fog of War",
                                        "Windowed", "Pretty", "Frames at Display Rate",
                                        "Edge Scroll: Full Screen", "Back"}));
    settings.swapControl = 1, settings.smoothTerrain = -1, settings.hideFog = -1, settings.fullScreen = -1;
    settings.invertColours = -1, settings.frameCap = -1, settings.edgeScrollWindowed = -1;
    EXPECT_EQ(
        graphicsMenuList(settings).entries,
        (std::vector<std::string>{"Graphics", "Frame/Refresh Synch", "Smooth Terrain", "Hide Fog of War",
                                  "Full Screen", "Ugly", "Unlimited Frames", "Edge Scroll: Always", "Back"}));
    settings.frameCap = 30; // only a settings file gives one
    EXPECT_EQ(graphicsMenuList(settings).entries[6], "Frames Capped at 30");
}

// The terrain and fog entries change the settings and rebuild the world's view-box mesh from them; a
// one-block known world shows whether they rebuilt it.
class GraphicsChoices : public GameTest {
  protected:
    void SetUp() override {
        makeKnownWorld(game.sim.world, 8, 8, 8); // the game frees it
        fillKnown(game.sim.world, 4, 4, 4, 4, 4, 4, Stone);
        game.view.viewBox.min = Vector3(1, 1, 1);
        game.view.viewBox.max = Vector3(8, 8, 8);
    }
};

TEST_F(GraphicsChoices, TerrainAndFogRebuildAtOnceOnlyDuringAGame) {
    for (int32_t item : {2, 3}) {
        destroyWorldMesh(worldMesh);
        constructWorldMesh(worldMesh);
        game.run.gameStarted = 0;
        applyGraphicsChoice(game, item); // from the main menu: the flag only
        EXPECT_EQ(worldMesh.faceRecordCount, 0) << item;
        game.run.gameStarted = -1;
        applyGraphicsChoice(game, item); // back to the start-up flags, now with a rebuild
        EXPECT_EQ(game.settings.smoothTerrain, -1) << item;
        EXPECT_EQ(game.settings.hideFog, 0) << item;
        EXPECT_EQ(worldMesh.smoothTerrain, -1) << item; // the build used them
        EXPECT_EQ(worldMesh.hideFog, 0) << item;
        EXPECT_EQ(worldMesh.faceRecordCount, 1) << item; // the stone block's record
    }
}

TEST_F(GraphicsChoices, InversionFlipsAndFlipsBack) {
    applyGraphicsChoice(game, 5);
    EXPECT_EQ(game.settings.invertColours, -1);
    applyGraphicsChoice(game, 5);
    EXPECT_EQ(game.settings.invertColours, 0);
}

// The entry goes between the display's rate and unlimited; a file's own cap goes to the display's rate.
TEST_F(GraphicsChoices, TheFrameCapGoesBetweenTheDisplaysRateAndUnlimited) {
    struct Case {
        int32_t before, after;
    } cases[] = {{0, -1}, {-1, 0}, {30, 0}};
    for (auto c : cases) {
        game.settings.frameCap = c.before;
        applyGraphicsChoice(game, 6);
        EXPECT_EQ(game.settings.frameCap, c.after) << c.before;
    }
}
