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

// The game menu: Resume first, which Escape chooses; the questions answer "no" to Escape.
TEST(MenuLists, TheGameMenuAndItsQuestions) {
    const MenuList menu = gameMenuList();
    EXPECT_EQ(menu.entries, (std::vector<std::string>{"Game Menu", "Resume", "Save", "Load", "Options",
                                                      "Main Menu", "Quit"}));
    EXPECT_EQ(menu.escapeItem, 1);
    for (const MenuList& question : {leaveGameQuestion(), quitGameQuestion()}) {
        ASSERT_EQ(question.entries.size(), 3u);
        EXPECT_NE(question.escapeChooses, 0) << question.entries[0];
        EXPECT_NE(question.entries[2].find("Escape"), std::string::npos);
    }
    EXPECT_EQ(leaveGameQuestion().note, "Leave this game? Progress since the last save is lost.");
    EXPECT_EQ(comingNote("Multiplayer"), "Multiplayer is coming in a later version");
}

// Progress is unsaved once a tick has run since the last save or load (a new game has none yet).
TEST_F(GameTest, ProgressIsUnsavedWhenTicksRanSinceTheLastSave) {
    struct Case {
        int32_t tick, savedTick;
        bool unsaved;
    } cases[] = {{0, 0, false}, {1, 0, true}, {400, 400, false}, {401, 400, true}, {10, 400, true}};
    for (const Case& c : cases) {
        game.sim.tick = c.tick;
        game.files.savedTick = c.savedTick;
        EXPECT_EQ(unsavedProgress(game), c.unsaved) << c.tick << " " << c.savedTick;
    }
}

// Layout's labels name the scale and the corner as they stand; a value no file gives reads as the
// default.
TEST(MenuLists, LayoutLabelsNameTheScaleAndTheCorner) {
    Settings s = startSettings();
    EXPECT_EQ(layoutMenuList(s).entries,
              (std::vector<std::string>{"Layout", "HUD Scale 1x", "Minimap Bottom Left", "Back"}));
    EXPECT_EQ(layoutMenuList(s).steppedItems, 1u << 1 | 1u << 2);
    s.hudScale = 150, s.minimapCorner = 2;
    EXPECT_EQ(layoutMenuList(s).entries[1], "HUD Scale 1.5x");
    EXPECT_EQ(layoutMenuList(s).entries[2], "Minimap Top Right");
    s.hudScale = 175, s.minimapCorner = 9;
    EXPECT_EQ(layoutMenuList(s).entries[1], "HUD Scale 1x");
    EXPECT_EQ(layoutMenuList(s).entries[2], "Minimap Bottom Left");
}

// Left and Right on each stepped entry: the scale stops at 1x and 2x, a choice goes round from 2x to
// 1x; the corner goes round both ways; Back and other items change nothing.
TEST(MenuLists, LayoutStepsEachWay) {
    struct Case {
        int32_t item, direction;
        bool chosen;
        int32_t before, after;
    } cases[] = {{1, -1, false, 100, 100}, {1, 1, false, 100, 150},  {1, 1, false, 150, 200},
                 {1, 1, false, 200, 200},  {1, -1, false, 200, 150}, {1, 1, true, 200, 100},
                 {1, 1, true, 150, 200},   {1, 1, false, 175, 150},  {2, 1, false, 0, 1},
                 {2, 1, false, 3, 0},      {2, -1, false, 0, 3},     {2, -1, false, 2, 1},
                 {2, 1, true, 1, 2},       {2, 1, false, 7, 2}};
    for (const Case& c : cases) {
        Settings s = startSettings();
        (c.item == 1 ? s.hudScale : s.minimapCorner) = c.before;
        stepLayoutSetting(s, c.item, c.direction, c.chosen);
        EXPECT_EQ(c.item == 1 ? s.hudScale : s.minimapCorner, c.after)
            << c.item << " " << c.direction << " " << c.before << (c.chosen ? " chosen" : "");
        EXPECT_EQ(c.item == 1 ? s.minimapCorner : s.hudScale, c.item == 1 ? 1 : 100)
            << "the other setting moved";
    }
    Settings s = startSettings();
    for (int32_t item : {0, 3, 4}) stepLayoutSetting(s, item, 1, true);
    EXPECT_EQ(s.hudScale, 100);
    EXPECT_EQ(s.minimapCorner, 1);
}
