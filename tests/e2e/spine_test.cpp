// The program's spine on the real executable: its window, how it ends, and keys that re-create the window.
#include "tests/e2e/e2e_fixture.h"

TEST_F(GameSession, OpensItsWindowAndEndsWithZeroOnACloseRequest) {
    launch();
    int width = 0, height = 0;
    ASSERT_TRUE(windowSize(server, window, width, height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(closeAndWait(), 0);
}

// The README's play command: it checks the packages, builds what is stale and starts the game with its
// art as working directory (the build is current here, so it only starts it).
TEST_F(GameSession, TheReadmePlayCommandOpensTheGameWindow) {
    game = startCommand(server, {"bash", "scripts/play.sh"}, {"BUILD_DIR=" GAME_ART_DIR}, SOURCE_DIR);
    ASSERT_GT(game, 0);
    awaitMainMenu(120000);
    chooseNew();
    EXPECT_EQ(closeAndWait(), 0);
}

TEST(GameStartUp, EndsWithOneWhenTheVideoSystemCannotStart) {
    XServer nowhere;
    nowhere.display = ":59999"; // no X server listens there
    pid_t game = startGame(nowhere);
    EXPECT_EQ(waitForExit(game, 20000), 1);
}

TEST_F(GameSession, AltReturnTogglesFullScreenAndTheGameGoesOn) {
    ASSERT_TRUE(startWindowManager(server));
    launch();
    xdotool(server, "key alt+Return");
    sleepMs(1500);
    unsigned long fullWindow = findWindow(server, "~NameHere~", 10000);
    ASSERT_NE(fullWindow, 0u);
    int width = 0, height = 0;
    ASSERT_TRUE(windowSize(server, fullWindow, width, height));
    EXPECT_EQ(width, 1024); // the whole screen
    EXPECT_EQ(height, 768);
    EXPECT_TRUE(isRunning(game));

    xdotool(server, "mousemove 400 300");
    xdotool(server, "key alt+Return");
    sleepMs(1500);
    unsigned long windowed = findWindow(server, "~NameHere~", 10000);
    ASSERT_NE(windowed, 0u);
    ASSERT_TRUE(windowSize(server, windowed, width, height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(GameSession, EscapeUnderNumLockAndReturnWithoutAltDoNothing) {
    launch();
    xdotool(server, "key Num_Lock");
    xdotool(server, "key Escape");
    xdotool(server, "key Num_Lock");
    xdotool(server, "key Return");
    sleepMs(800);
    EXPECT_TRUE(isRunning(game));
    EXPECT_EQ(findWindow(server, "~NameHere~", 1000), window); // the same window: nothing re-created
    int width = 0, height = 0;
    ASSERT_TRUE(windowSize(server, window, width, height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(closeAndWait(), 0);
}
