// The frame clock driven by a fake millisecond counter: no sleeping, any counter value we like.
#include "app/clock.h"

#include <gtest/gtest.h>

namespace {

uint32_t fakeTicks = 0;
uint32_t readFakeTicks() { return fakeTicks; }

class FrameClockTest : public testing::Test {
  protected:
    FrameClock frameClock{};
    void SetUp() override { frameClock.tickSource = readFakeTicks; }
    void startAt(uint32_t ticks) {
        fakeTicks = ticks;
        clockStart(frameClock);
    }
    void tickAt(uint32_t ticks) {
        fakeTicks = ticks;
        clockTick(frameClock, 0);
    }
};

} // namespace

TEST_F(FrameClockTest, FirstTickReportsAtLeastTenMs) {
    startAt(5000);
    tickAt(5000);
    EXPECT_EQ(frameClock.nowMs, 0);
    EXPECT_EQ(frameClock.frameDeltaMs, 10);
    tickAt(5016);
    EXPECT_EQ(frameClock.nowMs, 16);
    EXPECT_EQ(frameClock.frameDeltaMs, 16);
}

TEST_F(FrameClockTest, ResumeHidesAPause) {
    startAt(1000);
    tickAt(1100);
    tickAt(1200);
    fakeTicks = 60000; // a minute in a menu
    clockResume(frameClock);
    tickAt(60025);
    EXPECT_EQ(frameClock.nowMs, 225);
    EXPECT_EQ(frameClock.frameDeltaMs, 25);
}

TEST_F(FrameClockTest, FpsWindowClosesInGameTime) {
    startAt(0);
    for (uint32_t t = 10; t < 1000; t += 10) tickAt(t); // 99 ticks inside the first window
    EXPECT_EQ(frameClock.framesPerSecond, 0);
    fakeTicks = 50000; // a pause inside the window does not count
    clockResume(frameClock);
    tickAt(50000 + 5);
    EXPECT_EQ(frameClock.nowMs, 995);
    EXPECT_EQ(frameClock.framesPerSecond, 0);
    tickAt(50000 + 10); // game time 1000: the window closes
    EXPECT_EQ(frameClock.framesPerSecond, 100);
    EXPECT_EQ(frameClock.fpsWindowStartMs, 1000);
    EXPECT_EQ(frameClock.framesInWindow, 0);
}

TEST_F(FrameClockTest, SteppedTicksAdvanceExactly) {
    startAt(777);
    clockTick(frameClock, 40);
    clockTick(frameClock, 40);
    EXPECT_EQ(frameClock.nowMs, 80);
    EXPECT_EQ(frameClock.frameDeltaMs, 40);
}

TEST_F(FrameClockTest, GameTimeIsContinuousWhenTheCounterWrapsOrGoesBack) {
    startAt(0xFFFFFF00u); // 256 ms before the 32-bit counter wraps
    tickAt(0xFFFFFFF0u);
    EXPECT_EQ(frameClock.nowMs, 240);
    tickAt(0x00000010u); // wrapped
    EXPECT_EQ(frameClock.nowMs, 272);
    EXPECT_EQ(frameClock.frameDeltaMs, 32);

    tickAt(0x00000005u); // went backwards: game time holds still
    EXPECT_EQ(frameClock.nowMs, 272);
    EXPECT_EQ(frameClock.frameDeltaMs, 0);
    tickAt(0x00000015u);
    EXPECT_EQ(frameClock.nowMs, 288);
    EXPECT_EQ(frameClock.frameDeltaMs, 16);

    startAt(0x7FFFFFF0u); // across the signed 2^31 boundary nothing special happens
    tickAt(0x80000010u);
    EXPECT_EQ(frameClock.nowMs, 32);
}

// After 2^31 ms of play game time turns negative; frame lengths, stepped ticks and the FPS window go
// on as before (and no signed overflow happens on the way, which the sanitizer build would stop on).
TEST_F(FrameClockTest, GameTimeGoesOnPastTwoToTheThirtyFirstMs) {
    startAt(100);
    tickAt(100 + 0x7FFFFFF0u);
    EXPECT_EQ(frameClock.nowMs, 0x7FFFFFF0);
    for (int i = 0; i < 3; ++i) tickAt(100 + 0x7FFFFFF0u + 1000 * (i + 1)); // three whole windows
    EXPECT_EQ(frameClock.nowMs, (int32_t)0x80000BA8u);
    EXPECT_EQ(frameClock.frameDeltaMs, 1000);
    EXPECT_EQ(frameClock.fpsWindowStartMs, frameClock.nowMs);
    tickAt(100 + 0x7FFFFFF0u + 3016);
    EXPECT_EQ(frameClock.frameDeltaMs, 16);
    EXPECT_EQ(frameClock.framesInWindow, 1);

    frameClock.nowMs = INT32_MAX - 20;
    frameClock.viewMs = INT32_MAX - 20;
    frameClock.fpsWindowStartMs = INT32_MAX - 500;
    clockTick(frameClock, 40);
    EXPECT_EQ(frameClock.nowMs, INT32_MIN + 19);
    EXPECT_EQ(frameClock.framesInWindow, 2); // 520 ms into the window: still open
    clockTick(frameClock, 500);
    EXPECT_EQ(frameClock.fpsWindowStartMs, INT32_MIN + 519);
}

// Pausing drops the time from the last tick on from game time, resuming counts again from the next one:
// game time stands at the pause's start however long the pause and the frames in it were, while the
// view's time (the camera's steps, the FPS window) counts every frame.
TEST_F(FrameClockTest, PauseHoldsGameTimeAndTheViewGoesOn) {
    startAt(1000);
    tickAt(1100);
    clockSetPaused(frameClock, true);
    struct Case {
        uint32_t ticks;
        int32_t nowMs, delta, viewMs;
    } paused[] = {{1116, 100, 16, 116}, {1366, 100, 250, 366}, {1360, 100, 0, 366}, {2100, 100, 740, 1106}};
    for (auto c : paused) {
        tickAt(c.ticks);
        EXPECT_EQ(frameClock.nowMs, c.nowMs) << c.ticks;
        EXPECT_EQ(frameClock.frameDeltaMs, c.delta) << c.ticks;
        EXPECT_EQ(frameClock.viewMs, c.viewMs) << c.ticks;
    }
    EXPECT_EQ(frameClock.fpsWindowStartMs, 1106); // the FPS window closed on view time, mid-pause
    clockSetPaused(frameClock, false);
    tickAt(2116);
    EXPECT_EQ(frameClock.nowMs, 116);
    EXPECT_EQ(frameClock.frameDeltaMs, 16);
    EXPECT_EQ(frameClock.viewMs, 1122);
}

// A menu opened during a pause leaves the game paused, and its time counts for neither clock; a game
// started afresh (or loaded) runs.
TEST_F(FrameClockTest, AMenuKeepsThePauseAndANewStartEndsIt) {
    startAt(0);
    tickAt(200);
    clockSetPaused(frameClock, true);
    tickAt(300);
    fakeTicks = 90000; // a minute and a half in the options
    clockResume(frameClock);
    tickAt(90020);
    EXPECT_EQ(frameClock.nowMs, 200);
    EXPECT_EQ(frameClock.viewMs, 320);
    EXPECT_EQ(frameClock.frameDeltaMs, 20);
    EXPECT_NE(frameClock.paused, 0);

    startAt(90100);
    EXPECT_EQ(frameClock.paused, 0);
    tickAt(90150);
    EXPECT_EQ(frameClock.nowMs, 50);
}

TEST_F(FrameClockTest, SteppedTicksWhilePausedMoveOnlyTheView) {
    startAt(777);
    clockTick(frameClock, 40);
    clockSetPaused(frameClock, true);
    clockTick(frameClock, 40);
    clockTick(frameClock, 40);
    EXPECT_EQ(frameClock.nowMs, 40);
    EXPECT_EQ(frameClock.frameDeltaMs, 40);
    clockSetPaused(frameClock, false);
    clockTick(frameClock, 40);
    EXPECT_EQ(frameClock.nowMs, 80);
}
