// A recorded match played back in the game: it reaches the recorded hashes at the speed the keys set,
// stands still while paused, and nothing the player does reaches its ticks.
#include "app/replay_playback.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "sim/state_hash.h"
#include "tests/app/recorded_match.h"

namespace {

class PlayedBack : public RecordedMatch {
  protected:
    Replay replay;

    // The match recorded, then a new game set up as "New" does with the replay chosen in "Load".
    void SetUp() override {
        RecordedMatch::SetUp();
        playOrders(0);
        replay = finishedReplay(game.replay);
        releaseGame(game);
        RecordedMatch::SetUp();
        game.playback.replay = replay;
        game.playback.chosen = -1;
        std::string message;
        ASSERT_TRUE(startReplayPlayback(game, message)) << message;
    }

    // One frame's clock and ticks, the frame `ms` long.
    void frame(uint32_t ms) {
        recordedMatchTicks += ms;
        clockTick(frameClock, 0);
        pacePlaybackClock(frameClock, game.playback);
        runPlaybackTicks(game);
    }

    bool press(int32_t key) { return applyPlaybackInput(game, InputEvent{InputKind::KeyDown, key, 0, 0, 0, 0, 0, 0, 0}); }
};

} // namespace

TEST_F(PlayedBack, ReachesTheRecordedHashesAtTheChosenSpeedWhateverThePlayerOrders) {
    EXPECT_FALSE(game.replay.recording) << "a playback is not recorded";
    EXPECT_EQ(playbackStatusText(game), "Replay 1x");
    EXPECT_TRUE(press(SDLK_3));
    EXPECT_EQ(playbackStatusText(game), "Replay 4x");
    // The player's move, queued as a right click would, never reaches a tick.
    game.commands.push_back({1, playerSide, CommandKind::Move, {1}, columnTopCell(game.sim.world, 500, 530)});
    frame(100); // 400 ms of game time: 8 ticks
    EXPECT_EQ(game.sim.tick, 8);
    EXPECT_TRUE(press(SDLK_SPACE));
    EXPECT_EQ(playbackStatusText(game), "Replay paused");
    frame(500);
    EXPECT_EQ(game.sim.tick, 8) << "paused";
    EXPECT_TRUE(press(SDLK_SPACE));
    EXPECT_TRUE(press(SDLK_PLUS)); // 8x
    EXPECT_TRUE(press(SDLK_PLUS)); // no faster
    EXPECT_EQ(game.playback.speedShift, maxPlaybackSpeedShift);
    for (int i = 0; i < 20 && game.sim.tick < replay.endTick; ++i) frame(100);
    EXPECT_EQ(game.sim.tick, replay.endTick);
    EXPECT_EQ(game.playback.differsAt, 0);
    EXPECT_EQ(stateHash(game.sim), replay.checkpoints.back().hash);
    EXPECT_EQ(playbackStatusText(game), "Replay ended");
    frame(100);
    EXPECT_EQ(game.sim.tick, replay.endTick) << "no tick past the replay's end";
}

// The buttons that select and order do nothing; the quick save and load are refused; the options key
// and the camera's keys are left to the game.
TEST_F(PlayedBack, TheMouseButtonsThatOrderAndTheQuickSaveAndLoadAreTakenOut) {
    for (int32_t button : {1, 3}) {
        EXPECT_TRUE(applyPlaybackInput(game, InputEvent{InputKind::ButtonDown, 0, 0, 400, 300, button, 0, 0, 0}));
        EXPECT_TRUE(applyPlaybackInput(game, InputEvent{InputKind::ButtonUp, 0, 0, 400, 300, button, 0, 0, 0}));
    }
    EXPECT_TRUE(game.commands.empty());
    EXPECT_TRUE(press(SDLK_F5));
    EXPECT_TRUE(press(SDLK_F9));
    EXPECT_FALSE(press(SDLK_ESCAPE));
    EXPECT_FALSE(press(SDLK_LEFT));
    EXPECT_TRUE(press(SDLK_MINUS));
    EXPECT_EQ(game.playback.speedShift, 0) << "no slower than 1x";
}
