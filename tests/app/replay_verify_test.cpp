// A match played through the game's own tick (runNextTick) and recorded as it plays: its replay runs
// again without a window to the same hashes, from the start world and from a load, and a replay with
// one command changed differs at that command's own tick, as its file with one byte changed tells
// --verify-replay.
#include "app/replay_verify.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/recorded_match.h"
#include "tests/support/replay_bytes.h"

namespace {

// The first checkpoint at or after tick.
int32_t checkpointFrom(const Replay& replay, int32_t tick) {
    for (const ReplayCheckpoint& c : replay.checkpoints)
        if (c.tick >= tick) return c.tick;
    return -1;
}

struct VerifyRun {
    int status;
    std::string out, err;
};

// --verify-replay on `bytes` written to a file: its exit status and its lines.
VerifyRun verifyBytes(const std::vector<uint8_t>& bytes) {
    const std::string path = testing::TempDir() + "verify_test.replay";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    VerifyRun run{verifyReplayFile(path.c_str(), out, err), "", ""};
    for (auto [stream, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
        std::rewind(stream);
        for (int c; (c = std::fgetc(stream)) != EOF;) *text += (char)c;
        std::fclose(stream);
    }
    std::remove(path.c_str());
    return run;
}

// The replay as the first version of the format recorded it: checkpoints every twentieth tick and at
// the end only.
Replay asVersionOne(Replay replay) {
    std::vector<ReplayCheckpoint> kept;
    for (const ReplayCheckpoint& c : replay.checkpoints)
        if (c.tick % replayCheckpointTicks == 0 || c.tick == replay.endTick) kept.push_back(c);
    replay.checkpoints = kept;
    replay.version = 1;
    return replay;
}

} // namespace

TEST_F(RecordedMatch, ARecordedMatchVerifiesAndOneChangedCommandDiffersFromItsTick) {
    playOrders(0);
    const Replay replay = finishedReplay(game.replay);
    ASSERT_EQ(replay.start, ReplayStart::StartWorld);
    ASSERT_EQ(replay.endTick, 70);
    ASSERT_EQ(replay.commands.size(), 4u);
    ASSERT_EQ(replay.checkpoints.size(), 8u); // the commands' 2, 5, 8 and 38, then 20, 40, 60, the end's 70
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

// One byte of the recorded file changed (the header's checksum made right), in each field of a command
// the simulation reads and in the recorded hashes: a command it carries out otherwise, or refuses where
// it took it, is named at its own tick with the checkpoint before it; a command moved off its tick is a
// file the current version refuses. The first version, checked every twentieth tick only, is verified
// as it always was: the change is found at the next twentieth tick.
TEST_F(RecordedMatch, AByteChangedInACommandIsNamedAtItsOwnTick) {
    playOrders(0); // a move at tick 2, a patrol at 5, a stop at 8, a move at 38
    const Replay replay = finishedReplay(game.replay);
    ASSERT_EQ(replay.commands.size(), 4u);
    struct Case {
        const char* change;
        int version;
        int command; // -1: the checkpoint `at`, -2: the payload's byte `at`
        size_t at;   // offset of the changed byte in the command, or checkpoint index
        uint8_t flip;
        int status;
        const char* says;
    } cases[] = {
        {"as recorded", 2, 0, commandTargetX, 0, 0, "matches: ticks 0 to 70, 8 checkpoints"},
        {"the move's target a column east", 2, 0, commandTargetX, 1, 1,
         "differs at tick 2 (it last matched at tick 0)"},
        {"the patrol's target past the world", 2, 1, commandTargetX + 3, 0x40, 1,
         "differs at tick 5 (it last matched at tick 2)"},
        {"the patrol given unit 0", 2, 1, commandFirstUnit, 2, 1,
         "differs at tick 5 (it last matched at tick 2)"},
        {"the stop given by side 1", 2, 2, commandSide, 1, 1,
         "differs at tick 8 (it last matched at tick 5)"},
        {"the stop made a patrol", 2, 2, commandKind, 1, 1, "differs at tick 8 (it last matched at tick 5)"},
        {"the last move stamped a tick late", 2, 3, commandStamp, 1, 1,
         "differs at tick 38 (it last matched at tick 20)"},
        {"the last move run a tick late", 2, 3, commandRanAt, 1, 2, "a command's tick has no checkpoint"},
        {"the move run before the start", 2, 0, commandRanAt, 2, 2, "outside the match"},
        {"tick 40's hash", 2, -1, 5, 1, 1, "differs at tick 40 (it last matched at tick 38)"},
        {"the start's hash", 2, -2, 8, 1, 1, "differs at tick 0, where it starts"},
        {"version 1 as recorded", 1, 0, commandTargetX, 0, 0, "matches: ticks 0 to 70, 4 checkpoints"},
        {"version 1, the last move's target a column east", 1, 3, commandTargetX, 1, 1,
         "differs at tick 40 (it last matched at tick 20)"},
    };
    for (const Case& c : cases) {
        const Replay recorded = c.version == 1 ? asVersionOne(replay) : replay;
        std::vector<uint8_t> bytes;
        encodeReplay(recorded, bytes);
        const size_t at = c.command == -2   ? replayHeaderBytes + c.at
                          : c.command == -1 ? replayCheckpointAt(recorded, bytes, c.at) + 4
                                            : replayCommandAt(recorded, (size_t)c.command) + c.at;
        bytes[at] ^= c.flip;
        mendReplayHeader(bytes);
        const VerifyRun run = verifyBytes(bytes);
        EXPECT_EQ(run.status, c.status) << c.change << ": " << run.out << run.err;
        EXPECT_NE((c.status ? run.err : run.out).find(c.says), std::string::npos)
            << c.change << ": " << run.out << run.err;
        EXPECT_EQ((c.status ? run.out : run.err), "") << c.change;
    }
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
