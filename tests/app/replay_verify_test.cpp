// A match played through the game's own tick (runNextTick) and recorded as it plays: its replay runs
// again without a window to the same hashes, from the start world and from a load, and a replay with
// one command changed differs at the first checkpoint from that command's tick on.
#include "app/replay_verify.h"

#include <gtest/gtest.h>

#include "tests/app/recorded_match.h"

namespace {

// The first checkpoint at or after tick.
int32_t checkpointFrom(const Replay& replay, int32_t tick) {
    for (const ReplayCheckpoint& c : replay.checkpoints)
        if (c.tick >= tick) return c.tick;
    return -1;
}

} // namespace

TEST_F(RecordedMatch, ARecordedMatchVerifiesAndOneChangedCommandDiffersFromItsTick) {
    playOrders(0);
    const Replay replay = finishedReplay(game.replay);
    ASSERT_EQ(replay.start, ReplayStart::StartWorld);
    ASSERT_EQ(replay.endTick, 70);
    ASSERT_EQ(replay.commands.size(), 4u);
    ASSERT_EQ(replay.checkpoints.size(), 4u); // 20, 40, 60 and the end's 70
    const ReplayCheck same = checkReplay(replay);
    EXPECT_EQ(same.status, 0) << same.message << " at tick " << same.differsAt;
    EXPECT_EQ(same.ticksRun, 70);

    struct Case {
        const char* change;
        size_t command;
        void (*edit)(SimCommand&);
    } cases[] = {
        {"the patrol's target one column further", 1, [](SimCommand& c) { c.target.x += 1; }},
        {"the stop made a move", 2, [](SimCommand& c) { c.kind = CommandKind::Move; }},
        {"the last move given to unit 2", 3, [](SimCommand& c) { c.units = {2}; }},
    };
    for (const Case& c : cases) {
        Replay changed = replay;
        c.edit(changed.commands[c.command].command);
        const ReplayCheck check = checkReplay(changed);
        EXPECT_EQ(check.status, 1) << c.change;
        EXPECT_EQ(check.differsAt, checkpointFrom(replay, replay.commands[c.command].ranAt)) << c.change;
    }
}

// The second match begins with a load: its replay holds the game as the load left it, encoded as a save,
// and runs from there.
TEST_F(RecordedMatch, AMatchBegunByALoadVerifiesFromItsSave) {
    playOrders(0);
    frameClock.nowMs = game.sim.timeMs + 30; // saved between two ticks
    loadOwnSave();
    const int32_t start = game.sim.tick;
    ASSERT_EQ(game.replay.log.start, ReplayStart::Save);
    ASSERT_FALSE(game.replay.log.save.empty());
    EXPECT_EQ(game.replay.log.startTick, start);
    playOrders(start);
    const Replay replay = finishedReplay(game.replay);
    const ReplayCheck check = checkReplay(replay);
    EXPECT_EQ(check.status, 0) << check.message << " at tick " << check.differsAt;
    EXPECT_EQ(check.ticksRun, 70);

    Replay wrongStart = replay;
    wrongStart.startHash ^= 1;
    EXPECT_EQ(checkReplay(wrongStart).differsAt, start);
    Replay badSave = replay;
    badSave.save.resize(badSave.save.size() / 2);
    const ReplayCheck refused = checkReplay(badSave);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.message.find("its start save is refused"), std::string::npos) << refused.message;
}

// Digs, a place and a train (refused for the stock) on the start world, and after a load in the middle
// of the work more digs: both matches' replays run again to the same hashes, the second from a save
// that holds the changed world, the marks and the stock.
TEST_F(RecordedMatch, AMatchThatDigsAndPlacesVerifiesAndSoDoesOneBegunByItsLoad) {
    const World& w = game.sim.world;
    auto block = [&](int x, int z) { return columnTopCell(w, x, z) - Cell(0, 1, 0); };
    for (int x = 508; x <= 510; ++x)
        game.commands.push_back({2, playerSide, CommandKind::Dig, {1, 2}, block(x, 522)});
    game.commands.push_back({3, playerSide, CommandKind::Train, {}, Cell{}});
    playTicks(150);
    ASSERT_EQ(game.sim.worldChanges.size(), 8u + 3u) << "the camp's eight cells and the three blocks";
    const Cell filled = block(509, 522);
    game.commands.push_back({game.sim.tick + 1, playerSide, CommandKind::PlaceEarth, {1}, filled});
    game.commands.push_back({game.sim.tick + 1, playerSide, CommandKind::Dig, {2}, block(512, 524)});
    playTicks(10);
    const Replay first = finishedReplay(game.replay);
    ASSERT_GE(first.commands.size(), 6u);
    const ReplayCheck same = checkReplay(first);
    EXPECT_EQ(same.status, 0) << same.message << " at tick " << same.differsAt;

    frameClock.nowMs = game.sim.timeMs + 30;
    loadOwnSave();
    ASSERT_FALSE(game.sim.work.marks.empty()) << "saved with work under way";
    const int32_t start = game.sim.tick;
    game.commands.push_back({start + 1, playerSide, CommandKind::Dig, {1}, block(507, 518)});
    playTicks(120);
    const ReplayCheck fromLoad = checkReplay(finishedReplay(game.replay));
    EXPECT_EQ(fromLoad.status, 0) << fromLoad.message << " at tick " << fromLoad.differsAt;
}
