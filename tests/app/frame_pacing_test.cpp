// The frame cap's deadlines on a made-up millisecond counter, and which changes make a still view's
// next frame worth drawing.
#include "app/frame_pacing.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/app/game_fixture.h"
#include "tests/world/known_world_fixture.h"
#include "world/world_draw.h"

// ---------------------------------------------------------------------------------------------------
// The cap
// ---------------------------------------------------------------------------------------------------

TEST(FrameCap, IsTheDisplaysRateUnlessSetOrUnbelievable) {
    struct Case {
        int32_t frameCap, displayHz, hz;
    } cases[] = {{0, 60, 60}, {0, 144, 144}, {0, 0, 60},    {0, 5, 60},      {0, 100000, 60},
                 {-1, 60, 0}, {-1, 0, 0},    {30, 144, 30}, {1000, 60, 1000}};
    for (auto c : cases)
        EXPECT_EQ(cappedFramesPerSecond(c.frameCap, c.displayHz), c.hz)
            << c.frameCap << " at " << c.displayHz;
}

// Rounds of a loop that work `workMs` and then sleep what paceWaitMs says: every frame starts exactly on
// its deadline, start + k * 1000 / hz in whole ms, for ten seconds, so the rate neither drifts nor
// rounds every frame the same way.
TEST(FramePacer, StartsEveryFrameOnItsDeadlineWithoutDrift) {
    struct Case {
        int32_t hz, workMs;
        uint32_t startTicks;
    } cases[] = {{60, 3, 1000}, {60, 16, 1000}, {144, 1, 5}, {30, 0, 77}, {75, 12, 0xFFFFF000u}};
    for (auto c : cases) {
        FramePacing pacing = {};
        uint32_t now = c.startTicks;
        for (int64_t k = 0; k <= 10 * c.hz; ++k) {
            now += paceWaitMs(pacing, c.hz, now);
            ASSERT_EQ(now, c.startTicks + (uint32_t)(k * 1000 / c.hz)) << c.hz << " Hz, frame " << k;
            now += (uint32_t)c.workMs;
        }
    }
}

// A frame late by less than a period keeps the run's deadlines, so the next one comes sooner; one late
// by more starts a new run where it is, instead of a burst of frames to catch up. A counter that went
// back, or jumped ahead of the deadline by more than a frame, never makes the loop sleep long.
TEST(FramePacer, LateFramesAndOddCountersNeverBurstOrStall) {
    struct Case {
        const char* what;
        uint32_t late;             // the third round's tick
        uint32_t wait, fourthWait; // at it, and at the round 3 ms after it
    } cases[] = {
        {"on time", 1030, 3, 14},      // deadlines 1000, 1016, 1033, 1050
        {"a little late", 1040, 0, 7}, // frame 2 due at 1033: 1050 still holds
        {"far behind", 1200, 0, 13},   // a new run from 1200: 1216
        {"the counter back", 900, 0, 13}, {"the counter far ahead", 5000, 0, 13},
    };
    for (auto c : cases) {
        FramePacing pacing = {};
        EXPECT_EQ(paceWaitMs(pacing, 60, 1000), 0u) << c.what;
        EXPECT_EQ(paceWaitMs(pacing, 60, 1010), 6u) << c.what;
        EXPECT_EQ(paceWaitMs(pacing, 60, c.late), c.wait) << c.what;
        const uint32_t next = c.late + c.wait + 3;
        EXPECT_EQ(paceWaitMs(pacing, 60, next), c.fourthWait) << c.what;
    }
}

TEST(FramePacer, NoCapNeverWaitsAndANewCapStartsAfresh) {
    FramePacing pacing = {};
    for (uint32_t now : {0u, 1u, 1u, 2u}) EXPECT_EQ(paceWaitMs(pacing, 0, now), 0u);
    EXPECT_EQ(paceWaitMs(pacing, 60, 100), 0u);
    EXPECT_EQ(paceWaitMs(pacing, 60, 101), 15u);
    EXPECT_EQ(paceWaitMs(pacing, 30, 116), 0u); // the cap changed: frame 0 of a 30 Hz run
    EXPECT_EQ(paceWaitMs(pacing, 30, 117), 32u);
}

// ---------------------------------------------------------------------------------------------------
// The still view
// ---------------------------------------------------------------------------------------------------

namespace {

// A game whose last frame drawn is the one its record shows now, over a small known world with a pond
// in its view box.
class StillView : public GameTest {
  protected:
    void SetUp() override {
        makeKnownWorld(game.sim.world, 64, 64, 21); // the view box's width; the game's own: releaseGame frees it
        fillKnown(game.sim.world, 1, 1, 1, 64, 1, 64, Earth);
        fillKnown(game.sim.world, 10, 2, 10, 14, 2, 14, Water);
        viewOrigin = Vector3(1, 1, 1);
        viewBox = viewBoxAt(viewOrigin);
        rebuildViewMesh(game);
        resizeRoster(unitRoster, 1);
        unitRoster.slots[1].position = Cell(3, 2, 3);
        noteFrameDrawn(game);
    }
};

} // namespace

TEST_F(StillView, NothingChangedWantsNoFrame) {
    EXPECT_FALSE(frameWanted(game));
    noteFrameDrawn(game);
    EXPECT_FALSE(frameWanted(game)) << "noted twice";
}

// Each change the next frame would show, alone, wants it drawn; once drawn, no more.
TEST_F(StillView, EveryChangeOfThePictureWantsAFrame) {
    struct Case {
        const char* what;
        std::function<void(Game&)> change;
        bool drawnIsStill; // false where the change goes on showing until it ends
    } cases[] = {
        {"an input", [](Game& g) { g.pacing.drawDue = -1; }, true},
        {"no cap", [](Game& g) { g.settings.frameCap = -1; }, false},
        {"the eye", [](Game& g) { g.view.camera.eye.y += 0.001f; }, true},
        {"the turn", [](Game& g) { g.view.camera.right.x += 0.001f; }, true},
        {"the view box", [](Game& g) { g.view.viewBox.min.x += 1, g.view.viewBox.max.x += 1; }, true},
        {"the cursor", [](Game& g) { g.view.hoveredCell.y += 1; }, true},
        {"the hovered unit", [](Game& g) { g.view.hoveredUnit = 1; }, true},
        {"the heads-up figure", [](Game& g) { g.clock.framesPerSecond += 1; }, true},
        {"a unit walking", [](Game& g) { g.sim.roster.slots[1].pathLast = 2; }, false},
        {"fresh markers", [](Game& g) { g.orders.markers.resize(1), g.orders.markersSetMs = g.clock.nowMs; },
         false},
    };
    for (const Case& c : cases) {
        releaseGame(game); // a fresh record for each case, as the fixture's own
        initGame(game);
        SetUp();
        c.change(game);
        EXPECT_TRUE(frameWanted(game)) << c.what;
        noteFrameDrawn(game);
        EXPECT_EQ(frameWanted(game), !c.drawnIsStill) << c.what << ", drawn";
    }
}

// With water in the mesh a frame is wanted at the first ms its step changes and not before; without,
// none for a whole turn of the water.
TEST_F(StillView, TheWaterWantsAFrameAtEachStepAndOnlyWhereThereIsWater) {
    ASSERT_GT(waterFaceCount(worldMesh), 0);
    for (int32_t ms = 1; ms < 200; ++ms) {
        frameClock.nowMs = ms;
        const bool stepped = waterAnimationStep(ms) != game.pacing.drawn.waterStep;
        EXPECT_EQ(frameWanted(game), stepped) << ms << " ms";
        if (stepped) noteFrameDrawn(game);
    }
    fillKnown(game.sim.world, 10, 2, 10, 14, 2, 14, Earth);
    rebuildViewMesh(game);
    ASSERT_EQ(waterFaceCount(worldMesh), 0);
    frameClock.nowMs = 0;
    noteFrameDrawn(game);
    for (int32_t ms = 1; ms < 5027; ms += 7) {
        frameClock.nowMs = ms;
        ASSERT_FALSE(frameWanted(game)) << ms << " ms without water";
    }
}

TEST_F(StillView, OrderMarkersWantFramesOnlyWhileTheyFade) {
    game.orders.markers.resize(1);
    game.orders.markersSetMs = frameClock.nowMs;
    frameClock.nowMs += orderMarkerMs - 1;
    EXPECT_TRUE(frameWanted(game));
    noteFrameDrawn(game);
    frameClock.nowMs += 1;
    ASSERT_EQ(waterAnimationStep(frameClock.nowMs), game.pacing.drawn.waterStep);
    EXPECT_FALSE(frameWanted(game)) << "faded out";
}

// A walk held still by the Pause key draws the same picture every frame: none is wanted for it.
TEST_F(StillView, APausedWalkWantsNoFrame) {
    unitRoster.slots[1].pathLast = 2;
    game.clock.paused = -1;
    EXPECT_FALSE(frameWanted(game));
    game.clock.paused = 0;
    EXPECT_TRUE(frameWanted(game));
}
