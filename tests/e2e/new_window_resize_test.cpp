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
            Window probe = XCreateSimpleWindow(server.connection, DefaultRootWindow(server.connection), 0, 0,
                                               10, 10, 0, 0, 0);
            XSync(server.connection, False);
            const bool grew = waitUntil(
                [&] {
                    int width = 0, height = 0;
                    return windowSize(server, probe, width, height) && width > 10;
                },
                200);
            XDestroyWindow(server.connection, probe);
            XSync(server.connection, False);
            if (grew) return true;
        }
        return false;
    }

    // Where the window's top-left corner lies on the screen; false when the window is gone.
    bool windowPlace(int& x, int& y) {
        Window child = 0;
        XSync(server.connection, False);
        return XTranslateCoordinates(server.connection, window, DefaultRootWindow(server.connection), 0, 0,
                                     &x, &y, &child);
    }

    // The game's window: still there, at a size the screen holds. The window manager keeps the size but
    // moves the window as if it had grown about its centre, whenever its answer to the resize comes; the
    // window is put back in the corner, where the pointer and the pictures reach it, until it stays there
    // over three frames of the game.
    void expectRunningOnScreen(const char* when) {
        ASSERT_TRUE(isRunning(game)) << when;
        window = findWindow(server, "~NameHere~", 10000);
        ASSERT_NE(window, 0u) << when;
        int width = 0, height = 0;
        ASSERT_TRUE(windowSize(server, window, width, height)) << when;
        EXPECT_LE(width, 1024) << when;
        EXPECT_LE(height, 768) << when;
        const bool stays = waitUntil([&] {
            xdotool(server, "windowmove " + std::to_string(window) + " 0 0");
            int x = 0, y = 0, laterX = 0, laterY = 0;
            return windowPlace(x, y) && x < 100 && y < 100 && waitForFrames(server).frame &&
                   windowPlace(laterX, laterY) && laterX == x && laterY == y;
        });
        EXPECT_TRUE(stays) << "the window does not stay in the corner " << when;
        xdotool(server, "mousemove 400 300");
    }

    // Starts the game and waits for its main menu, with the window put back on the screen first.
    void launchPlacedToMenu() {
        game = startGame(server);
        ASSERT_GT(game, 0);
        ASSERT_NE(findWindow(server, "~NameHere~", gameWaitMs), 0u);
        ASSERT_GT(waitForReport(server, [](const FrameReport&) { return true; }).frame, 0)
            << "no first frame";
        expectRunningOnScreen("at start");
        awaitMainMenu();
    }

    // Sends the keys that switch the window mode and waits for a frame in the mode asked for.
    void switchMode(const std::string& keys, bool fullScreen) {
        xdotool(server, "mousemove 400 300");
        xdotool(server, "key " + keys);
        const double full = fullScreen ? -1 : 0;
        await([&](const FrameReport& r) { return r.number("full") == full; },
              fullScreen ? "a full-screen frame" : "a windowed frame");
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
            switchMode("alt+Return", when[0] == 'i');
            expectRunningOnScreen(when);
        }
    }
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(NewWindowResize, OnTheGraphicsMenusFullScreenEntryTheGameKeepsRunning) {
    launchPlacedToMenu();
    xdotool(
        server,
        "key --delay 80 Down Down Down Down Return Return Down Down Down"); // Options, Graphics, "Windowed"
    for (int round = 0; round < rounds(); ++round) {
        for (const char* when : {"in full screen", "back in a window"}) {
            switchMode("Return", when[0] == 'i');
            expectRunningOnScreen(when);
        }
    }
    EXPECT_EQ(closeAndWait(), 0);
}
