// The Pause key in the real frame loop: no tick runs while it holds game time still, the camera still
// turns, and an order given meanwhile runs on the first tick after it, so the match is the one an
// unpaused game plays with the same order.
#include "app/main_loop.h"

#include <gtest/gtest.h>
#include <vector>

#include "app/clock.h"
#include "app/orders.h"
#include "app/view.h"
#include "sim/state_hash.h"
#include "tests/app/game_fixture.h"
#include "tests/app/loop_match_fixture.h"
#include "tests/sim/match_fixture.h"
#include "tests/support/gl_fixture.h"

namespace {

uint32_t fakeTicks = 0;
uint32_t readFakeTicks() { return fakeTicks; }

class PausedFrameLoop : public GameTest {
  protected:
    static constexpr int32_t orderTick = 10, endTick = 80;
    const Cell target{29, 0, 27}; // a column unit 3 walks to; its top is looked up in the match

    void setUpMatch() {
        setUpLoopMatch(game, readFakeTicks, fakeTicks, 5000);
    }
    void frame() {
        fakeTicks += 16;
        runFrame(game);
    }
    void press(SDLKey key, int modifiers) { handleGameEvent(game, keyEvent(SDL_KEYDOWN, key, modifiers)); }
    void release(SDLKey key) { handleGameEvent(game, keyEvent(SDL_KEYUP, key, 0)); }

    // Plays 16 ms frames up to orderTick, sends unit 3 to the target (after `pausedFrames` frames of
    // pause, the camera orbiting through them, when non-zero), and plays on to endTick.
    std::vector<uint64_t> play(int32_t pausedFrames) {
        setUpMatch();
        while (game.sim.tick < orderTick) frame();
        const Cell goal = columnTopCell(game.sim.world, target.x, target.z);
        setSelected(game.view.selection, 3, -1);
        if (pausedFrames) {
            press(SDLK_PAUSE, 0);
            release(SDLK_PAUSE);
            const uint64_t hash = stateHash(game.sim);
            const int32_t nowMs = frameClock.nowMs;
            const Vector3 forward = camera.forward;
            press(SDLK_LEFT, KMOD_LCTRL); // orbits
            for (int32_t f = 0; f < pausedFrames; ++f) {
                frame();
                if (f == pausedFrames / 2) {
                    EXPECT_TRUE(orderMove(game, goal));
                }
            }
            release(SDLK_LEFT);
            EXPECT_EQ(game.sim.tick, orderTick);
            EXPECT_EQ(stateHash(game.sim), hash);
            EXPECT_EQ(frameClock.nowMs, nowMs);
            EXPECT_EQ(frameClock.frameDeltaMs, 16);
            EXPECT_EQ(game.commands.size(), 1u) << "the order waits in the queue";
            EXPECT_EQ(game.sim.roster.slots[3].pathLast, 0) << "and has not run";
            EXPECT_GT(length(camera.forward - forward), 0.1f) << "the camera did not orbit while paused";
            press(SDLK_PAUSE, 0);
            release(SDLK_PAUSE);
        } else {
            EXPECT_TRUE(orderMove(game, goal));
        }
        while (game.sim.tick < orderTick + 1) frame();
        EXPECT_TRUE(game.commands.empty());
        EXPECT_GT(game.sim.roster.slots[3].pathLast, 0) << "the order ran on the tick after the pause";
        while (game.sim.tick < endTick) frame();
        return game.tickHashes;
    }
};

} // namespace

TEST_F(PausedFrameLoop, AnOrderGivenDuringAPauseRunsOnTheTickAfterItAsWithoutOne) {
    const std::vector<uint64_t> unpaused = play(0);
    const std::vector<uint64_t> paused = play(60); // nearly a second of frames
    ASSERT_EQ(paused.size(), unpaused.size());
    for (size_t t = 0; t < paused.size(); ++t) ASSERT_EQ(paused[t], unpaused[t]) << "tick " << t + 1;
}
