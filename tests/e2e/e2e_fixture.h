// tests/e2e/e2e_fixture.h — each end-to-end test gets its own X server and the real game on it.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include "tests/support/x_session.h"

class GameSession : public testing::Test {
  protected:
    XServer server;
    pid_t game = -1;
    unsigned long window = 0;

    void SetUp() override { ASSERT_TRUE(startXServer(server)) << "Xvfb did not start"; }

    void TearDown() override {
        if (game > 0 && isRunning(game)) {
            kill(game, SIGKILL);
            waitForExit(game, 5000);
        }
        stopXServer(server);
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
    void awaitMainMenu(int timeoutMs = 30000) {
        window = findWindow(server, "~NameHere~", timeoutMs);
        ASSERT_NE(window, 0u) << "no window titled ~NameHere~";
        xdotool(server, "mousemove 400 300");
        ASSERT_TRUE(waitForMenu(server, window, true, 60000)) << "no main menu";
    }

    // Return on "New", framed when the main menu opens, and the wait for the set-up to show the game.
    void chooseNew() {
        xdotool(server, "key Return");
        ASSERT_TRUE(waitForMenu(server, window, false, 60000)) << "the game did not start";
    }

    // Closes the window as a window manager would and returns the exit status.
    int closeAndWait() {
        unsigned long current = findWindow(server, "~NameHere~", 10000);
        EXPECT_TRUE(sendCloseRequest(server, current));
        int status = waitForExit(game, 20000);
        game = -1;
        return status;
    }
};

// A game already playing, with its settled start view at 800 x 600.
class StartViewSession : public GameSession {
  protected:
    Picture start;
    void SetUp() override {
        GameSession::SetUp();
        launch();
        start = grabSettledWindow(server, window, 800, 600, 20000);
        ASSERT_EQ(start.width, 800);
    }
};
