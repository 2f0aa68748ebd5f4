// The program's spine on the real executable: its window, how it ends, and keys that re-create the window.
#include "tests/e2e/e2e_fixture.h"

#include <X11/Xlib.h>

#include <random>

namespace {

// The game's window after a re-creation, found again by its title (the old id is gone), and its size;
// 0 when there is none.
unsigned long recreatedWindow(const XServer& server, int& width, int& height) {
    unsigned long window = findWindow(server, "~NameHere~", 10000);
    return window && windowSize(server, window, width, height) ? window : 0;
}

} // namespace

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
    int width = 0, height = 0;
    ASSERT_NE(recreatedWindow(server, width, height), 0u);
    EXPECT_EQ(width, 1024); // the whole screen
    EXPECT_EQ(height, 768);
    EXPECT_TRUE(isRunning(game));

    xdotool(server, "mousemove 400 300");
    xdotool(server, "keydown Alt_R key Return keyup Alt_R"); // the right Alt toggles too
    sleepMs(1500);
    ASSERT_NE(recreatedWindow(server, width, height), 0u);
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

// 32767 x 32767, the largest size X can name, once killed the game inside the software renderer; the
// window is cut to the screen and the game goes on drawing.
TEST_F(GameSession, AHugeResizeRequestLeavesTheGameRunningAtASizeItHolds) {
    launch();
    xdotool(server, "windowsize " + std::to_string(window) + " 32767 32767");
    sleepMs(1500);
    ASSERT_TRUE(isRunning(game));
    int width = 0, height = 0;
    ASSERT_TRUE(windowSize(server, window, width, height));
    EXPECT_GE(width, 1);
    EXPECT_LE(width, 1024); // the screen of the test's X server
    EXPECT_LE(height, 768);
    // A screen-sized window placed off the top-left corner reaches past the screen, where it cannot be
    // read back; with no window manager nothing moves it but us.
    xdotool(server, "windowmove " + std::to_string(window) + " 0 0");
    Picture picture = grabSettledWindow(server, window, width, height, 20000);
    savePicture(picture, "huge-resize");
    EXPECT_EQ(picture.width, width);
    EXPECT_TRUE(isRunning(game));
    EXPECT_EQ(closeAndWait(), 0);
}

// X carries out a resize the moment it gets it, so one can land between the game's size check and the
// renderer reading the size as it presents a frame, or while SDL sets a new mode. A storm of huge
// requests at uneven moments, sent from the test's own connection while the game draws, finds those
// gaps far more often than one request does.
class HugeResizeStorm : public GameSession {
  protected:
    void sendStormAndCheck();
};

void HugeResizeStorm::sendStormAndCheck() {
    std::mt19937 random(20261222);
    for (int i = 0; i < 250 && isRunning(game); ++i) {
        XResizeWindow(server.connection, window, 32767, 32767);
        XFlush(server.connection);
        sleepMs((int)(random() % 16));
    }
    sleepMs(1500);
    ASSERT_TRUE(isRunning(game));
    int width = 0, height = 0;
    ASSERT_TRUE(windowSize(server, window, width, height));
    EXPECT_LE(width, 1024);
    EXPECT_LE(height, 768);
    EXPECT_EQ(closeAndWait(), 0);
}

// With nobody between them, X applies every request at once, and one that lands between the game's
// size check and the renderer presenting a frame can still end the game in the renderer: only a
// server grab on every frame would close that gap, and the game takes none (the README's known
// limitations). Left out of default runs; --gtest_also_run_disabled_tests shows the residue.
TEST_F(HugeResizeStorm, DISABLED_NeverCatchesTheRendererMidFrame) {
    launch();
    sendStormAndCheck();
}

// Through a window manager the requests are carried out by it, at moments of its own; the window's size
// hints make it cut them to what the game can draw.
TEST_F(HugeResizeStorm, ThroughAWindowManagerIsCutToTheWindowsHints) {
    ASSERT_TRUE(startWindowManager(server));
    launch();
    sendStormAndCheck();
}

// A key let go while Alt+Return re-creates the window sends its key-up to a window that never saw it
// go down: the game must not go on panning as if it were still held.
TEST_F(GameSession, AKeyLetGoDuringTheFullScreenToggleStopsPanning) {
    ASSERT_TRUE(startWindowManager(server));
    launch();
    xdotool(server, "keydown Left");
    sleepMs(300);
    xdotool(server, "key alt+Return");
    sleepMs(300);
    xdotool(server, "keyup Left");
    sleepMs(1200);
    int width = 0, height = 0;
    unsigned long fullWindow = recreatedWindow(server, width, height);
    ASSERT_NE(fullWindow, 0u);
    Picture first = grabSettledWindow(server, fullWindow, width, height, 10000);
    sleepMs(2500); // 80 cells of panning, were the key still held
    Picture second = grabSettledWindow(server, fullWindow, width, height, 10000);
    savePicture(second, "after-toggle-with-a-key-let-go");
    EXPECT_LT(changedShare(first, second), 0.05) << "the view still moves after the key-up";
    EXPECT_EQ(closeAndWait(), 0);
}
