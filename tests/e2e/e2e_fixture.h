// tests/e2e/e2e_fixture.h — each end-to-end test gets its own X server and the real game on it.
//
// Nothing here waits for a guessed time: the game reports every frame it shows (app/test_probe.h), and
// the tests wait for the report that shows what they asked for, then look at the window.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/x_session.h"

using ReportTest = std::function<bool(const FrameReport&)>;

inline bool inGame(const FrameReport& r) { return r.text("screen") == "game"; }

// A menu frame with this title; spaces in a title are reported as _.
inline ReportTest inMenu(const std::string& title) {
    return [title](const FrameReport& r) { return r.text("screen") == "menu" && r.text("title") == title; };
}

// The game drawn at this window size.
inline ReportTest atSize(int width, int height) {
    return [=](const FrameReport& r) { return r.number("w") == width && r.number("h") == height; };
}

// The frame drawn with the pointer at this window pixel.
inline ReportTest mouseAt(int x, int y) {
    return
        [=](const FrameReport& r) { return r.text("mouse") == std::to_string(x) + "," + std::to_string(y); };
}

// How far the reported view box's min corner lies from `view`, in cells along the farther ground axis.
inline double viewMoved(const FrameReport& r, const std::vector<double>& view) {
    std::vector<double> v = r.numbers("view");
    return v.size() == 3 && view.size() == 3 ? std::max(std::fabs(v[0] - view[0]), std::fabs(v[2] - view[2]))
                                             : 0;
}

// The reported cell of the unit at roster index `index` (1 for the first), as "x,y,z"; "" when absent.
inline std::string unitCell(const FrameReport& r, int index) {
    std::string units = r.text("units") + ";";
    for (size_t begin = 0, end; (end = units.find(';', begin)) != std::string::npos; begin = end + 1)
        if (--index == 0) return units.substr(begin, end - begin);
    return "";
}

// The frame drawn with no unit walking.
inline bool noUnitMoving(const FrameReport& r) { return r.text("moving") == "-"; }

class GameSession : public testing::Test {
  protected:
    XServer server;
    pid_t game = -1;
    unsigned long window = 0; // the window of the latest report awaited

    void SetUp() override { ASSERT_TRUE(startXServer(server)) << "Xvfb did not start"; }

    void TearDown() override {
        if (game > 0 && isRunning(game)) {
            kill(game, SIGKILL);
            waitForExit(game, 5000);
        }
        stopXServer(server);
    }

    // The first report for which done holds; window becomes the one that carried it. A report with
    // frame 0, and a failed expectation naming what, when none comes within the deadline. A frame
    // drawn by any driver but SDL's X one fails the test: it was not drawn into the window looked at.
    FrameReport await(const ReportTest& done, const std::string& what, int timeoutMs = gameWaitMs) {
        FrameReport report = waitForReport(server, done, timeoutMs);
        EXPECT_GT(report.frame, 0) << "the game never reported " << what
                                   << "; its last report: " << latestReport(server).line;
        if (report.frame) {
            window = report.window;
            EXPECT_EQ(report.text("driver"), "x11") << report.line;
        }
        return report;
    }

    // The report of a frame drawn after every input sent so far.
    FrameReport drawn() {
        FrameReport report = waitForFrames(server);
        EXPECT_GT(report.frame, 0) << "the game stopped drawing; its last report: "
                                   << latestReport(server).line;
        if (report.frame) window = report.window;
        return report;
    }

    // What the window shows once the game has drawn every input sent so far.
    Picture drawnPicture() {
        drawn();
        return grabWindow(server, window);
    }

    // Moves the pointer to a pixel of the window and waits for a frame drawn with it there, so that
    // picking has seen the new position.
    void pointAt(int x, int y) {
        xdotool(server, "mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                            std::to_string(y));
        await(mouseAt(x, y), "the pointer at " + std::to_string(x) + ", " + std::to_string(y));
    }

    // What the window shows once the game has drawn every input sent so far, kept under the test output
    // folder as name.png.
    Picture drawnPicture(const std::string& name) {
        Picture picture = drawnPicture();
        savePicture(picture, name);
        return picture;
    }

    // Holds the keys down until the game reports a frame for which done holds, then lets them go;
    // that report.
    FrameReport holdKeysUntil(const std::string& keys, const ReportTest& done, const std::string& what) {
        xdotool(server, "keydown " + keys);
        FrameReport report = await(done, what);
        xdotool(server, "keyup " + keys);
        return report;
    }

    // Starts the game and waits for its main menu, the first screen; the pointer is moved inside so that
    // keys reach it.
    void launchToMenu() {
        game = startGame(server);
        ASSERT_GT(game, 0);
        awaitMainMenu();
    }

    // Starts the game and plays: "New" in the main menu, then waits for the first game frame.
    void launch() {
        launchToMenu();
        chooseNew();
    }

    // Waits for the window of the game already started and for its main menu.
    void awaitMainMenu(int timeoutMs = gameWaitMs) {
        window = findWindow(server, "~NameHere~", timeoutMs);
        ASSERT_NE(window, 0u) << "no window titled ~NameHere~";
        xdotool(server, "mousemove 400 300");
        ASSERT_GT(await(inMenu("~NameHere~"), "the main menu", timeoutMs).frame, 0);
    }

    // Return on "New", framed when the main menu opens, and the wait for the set-up to show the game.
    void chooseNew() {
        xdotool(server, "key Return");
        ASSERT_GT(await(inGame, "a game frame").frame, 0);
    }

    // Closes the window as a window manager would and returns the exit status.
    int closeAndWait() {
        unsigned long current = latestReport(server).window;
        if (!current) current = findWindow(server, "~NameHere~", 10000);
        EXPECT_TRUE(sendCloseRequest(server, current));
        int status = waitForExit(game, gameWaitMs);
        game = -1;
        return status;
    }
};

// A game already playing, with its start view at 800 x 600.
class StartViewSession : public GameSession {
  protected:
    Picture start;
    void SetUp() override {
        GameSession::SetUp();
        launch();
        start = drawnPicture();
        ASSERT_EQ(start.width, 800);
    }
};
