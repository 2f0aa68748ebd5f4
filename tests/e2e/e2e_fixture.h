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

    // Starts the game and waits for its window; the pointer is moved inside so that keys reach it.
    void launch() {
        game = startGame(server);
        ASSERT_GT(game, 0);
        window = findWindow(server, "~NameHere~", 30000);
        ASSERT_NE(window, 0u) << "no window titled ~NameHere~";
        xdotool(server, "mousemove 400 300");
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
