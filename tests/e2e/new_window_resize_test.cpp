// Another X client that asks every new window to become 32767 x 32767 the moment it appears
// (tests/support/huge_resizer): a window larger than the software renderer can present once killed the
// game inside the driver while SDL made the window. The window manager cuts such a request to the
// window's size hints, and those hold from before the window is first mapped. Each case runs
// E2E_NEW_WINDOW_ROUNDS times (2 unless set; 20 to repeat the whole trial).
#include <cstdlib>
#include <string>

#include "tests/e2e/e2e_fixture.h"

#include <X11/Xlib.h> // after GoogleTest: its macros (None, Bool) clash with GoogleTest's names

namespace {

int rounds() {
    const char* text = std::getenv("E2E_NEW_WINDOW_ROUNDS");
    const int asked = text ? std::atoi(text) : 0;
    return asked > 0 && asked <= 1000 ? asked : 2;
}

} // namespace

class NewWindowResize : public GameSession {
  protected:
    pid_t resizer = -1;

    // openbox, then the resizer; a window of the test's own shows when the resizer acts on new windows.
    void SetUp() override {
        GameSession::SetUp();
        ASSERT_TRUE(startWindowManager(server));
        resizer = startCommand(server, {HUGE_RESIZER}, {}, nullptr);
        ASSERT_GT(resizer, 0);
        ASSERT_TRUE(resizerActs()) << "the resizer does not resize new windows";
    }

    void TearDown() override {
        if (resizer > 0) {
            kill(resizer, SIGKILL);
            waitForExit(resizer, 5000);
        }
        GameSession::TearDown();
    }

    // A window of our own, never mapped, which the window manager passes the request through for: it
    // grows once the resizer has seen it appear.
    bool resizerActs() {
        for (int attempt = 0; attempt < 50; ++attempt) {
            Window probe = XCreateSimpleWindow(server.connection, DefaultRootWindow(server.connection), 0, 0, 10,
                                               10, 0, 0, 0);
            XSync(server.connection, False);
            bool grew = false;
            for (int wait = 0; wait < 10 && !grew; ++wait) {
                sleepMs(20);
                int width = 0, height = 0;
                grew = windowSize(server, probe, width, height) && width > 10;
            }
            XDestroyWindow(server.connection, probe);
            XSync(server.connection, False);
            if (grew) return true;
        }
        return false;
    }

    // The game's window: still there, at a size the screen holds. The window manager keeps the size but
    // moves the window as if it had grown about its centre; it is put back in the corner, where the
    // pointer and the pictures reach it.
    void expectRunningOnScreen(const char* when) {
        ASSERT_TRUE(isRunning(game)) << when;
        window = findWindow(server, "~NameHere~", 10000);
        ASSERT_NE(window, 0u) << when;
        int width = 0, height = 0;
        ASSERT_TRUE(windowSize(server, window, width, height)) << when;
        EXPECT_LE(width, 1024) << when;
        EXPECT_LE(height, 768) << when;
        xdotool(server, "windowmove " + std::to_string(window) + " 0 0");
        xdotool(server, "mousemove 400 300");
    }

    // Starts the game and waits for its main menu, with the window put back on the screen first.
    void launchPlacedToMenu() {
        game = startGame(server);
        ASSERT_GT(game, 0);
        ASSERT_NE(findWindow(server, "~NameHere~", 30000), 0u);
        sleepMs(300); // the window manager's answer to the resize, before the window is put back
        expectRunningOnScreen("at start");
        awaitMainMenu();
    }
};

TEST_F(NewWindowResize, AtStartTheGameKeepsRunning) {
    for (int round = 0; round < rounds(); ++round) {
        launchPlacedToMenu();
        ASSERT_EQ(closeAndWait(), 0) << "round " << round;
    }
}

TEST_F(NewWindowResize, OnAltReturnTheGameKeepsRunning) {
    launchPlacedToMenu();
    chooseNew();
    for (int round = 0; round < rounds(); ++round) {
        for (const char* when : {"in full screen", "back in a window"}) {
            xdotool(server, "mousemove 400 300");
            xdotool(server, "key alt+Return");
            sleepMs(1500);
            expectRunningOnScreen(when);
        }
    }
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(NewWindowResize, OnTheGraphicsMenusFullScreenEntryTheGameKeepsRunning) {
    launchPlacedToMenu();
    xdotool(server, "key --delay 80 Up Up Return Return Down Down Down"); // Options, Graphics, "Windowed"
    for (int round = 0; round < rounds(); ++round) {
        for (const char* when : {"in full screen", "back in a window"}) {
            xdotool(server, "mousemove 400 300");
            xdotool(server, "key Return");
            sleepMs(1500);
            expectRunningOnScreen(when);
        }
    }
    EXPECT_EQ(closeAndWait(), 0);
}
