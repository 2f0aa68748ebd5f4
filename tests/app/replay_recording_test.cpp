// What a match's recording keeps: the commands by the tick that ran them, a checkpoint every 20 ticks,
// one at every tick given commands and one at the end, nothing past a day, and no file for a match in
// which no tick ran.
#include "app/replay_recording.h"

#include <gtest/gtest.h>

#include "saves/replay_file.h"
#include "app/game_state.h"

namespace {

ReplayRecording recordingFrom(int32_t startTick) {
    ReplayRecording r{};
    r.recording = -1;
    r.log.startTick = r.log.endTick = startTick;
    return r;
}

} // namespace

TEST(ReplayRecording, KeepsCommandsByTickACheckpointAtThemEveryTwentyTicksAndAtTheEnd) {
    ReplayRecording r = recordingFrom(7);
    const SimCommand move{9, 0, CommandKind::Move, {1}, Cell(3, 4, 5)}, late{8, 0, CommandKind::Stop, {1}, Cell()};
    for (int32_t tick = 8; tick <= 45; ++tick)
        recordReplayTick(r, tick, tick == 9 ? std::vector<SimCommand>{move, late} : std::vector<SimCommand>{},
                         1000u + (uint64_t)tick);
    ASSERT_EQ(r.log.commands.size(), 2u);
    EXPECT_EQ(r.log.commands[1].ranAt, 9);
    EXPECT_EQ(r.log.commands[1].command.tick, 8) << "the late command keeps its own stamp";
    const Replay done = finishedReplay(r);
    ASSERT_EQ(done.checkpoints.size(), 4u);
    EXPECT_EQ(done.checkpoints[0].tick, 9) << "the commands' tick is checked";
    EXPECT_EQ(done.checkpoints[0].hash, 1009u);
    EXPECT_EQ(done.checkpoints[1].tick, 20);
    EXPECT_EQ(done.checkpoints[2].tick, 40);
    EXPECT_EQ(done.checkpoints[3].tick, 45);
    EXPECT_EQ(done.checkpoints[3].hash, 1045u);
    EXPECT_EQ(done.version, replayFormatVersion);
    EXPECT_EQ(done.endTick, 45);
    EXPECT_EQ(finishedReplay(recordingFrom(7)).checkpoints.size(), 0u) << "no tick, no checkpoint";

    ReplayRecording atTwenty = recordingFrom(0);
    for (int32_t tick = 1; tick <= 20; ++tick) recordReplayTick(atTwenty, tick, {}, (uint64_t)tick);
    EXPECT_EQ(finishedReplay(atTwenty).checkpoints.size(), 1u) << "the end's checkpoint is the regular one";
}

TEST(ReplayRecording, KeepsNothingPastADayOfGameTime) {
    ReplayRecording r = recordingFrom(100);
    const SimCommand stop{0, 0, CommandKind::Stop, {1}, Cell()};
    recordReplayTick(r, 100 + maxReplayTicks, {stop}, 1);
    recordReplayTick(r, 101 + maxReplayTicks, {stop}, 2);
    EXPECT_EQ(r.log.endTick, 100 + maxReplayTicks);
    EXPECT_EQ(r.log.commands.size(), 1u);
    EXPECT_EQ(r.lastHash, 1u);
}

// A match quit before its first tick, and one without a saves folder, leave no file; the recording is
// ended either way.
TEST(ReplayRecording, NoFileForAMatchWithoutTicksOrWithoutASavesFolder) {
    Game game;
    initGame(game);
    game.replay = recordingFrom(0);
    writeMatchReplay(game);
    EXPECT_FALSE(game.replay.recording);
    game.replay = recordingFrom(0);
    recordReplayTick(game.replay, 1, {}, 5);
    writeMatchReplay(game); // no saves folder in the record
    EXPECT_FALSE(game.replay.recording);
    EXPECT_EQ(replaysFolderOf(game), "");
    game.files.savesFolder = "/somewhere/namehere/saves";
    EXPECT_EQ(replaysFolderOf(game), "/somewhere/namehere/replays");
    releaseGame(game);
}
