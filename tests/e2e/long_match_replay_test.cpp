// Two minutes of game time played with real input in the real executable: a click selects, Ctrl + A
// selects both units, right clicks move them, the Patrol key and a click send them on patrol, the Stop
// key halts them, F5 saves halfway through the first minute, F9 (its question answered with Return)
// goes back to it, and a minute more of orders follows before a close request quits. Each match leaves
// a replay holding every kind of order, `namehere --verify-replay` plays both again to the same
// hashes, and the first with one byte of its first move changed is named at that move's own tick.
#include <string>
#include <vector>

#include "saves/replay_file.h"
#include "saves/save_slots.h"
#include "tests/e2e/replay_session.h"
#include "tests/support/replay_bytes.h"

namespace {

class LongMatchSession : public ReplaySession {
  protected:
    Vector3 near, home = unitOne; // the two cells every order goes to, both in the start view

    // A frame showing the markers of an order taken since game time `sentAt`.
    void awaitOrderSince(double sentAt, const std::string& what) {
        await(
            [&](const FrameReport& r) {
                const double marker = r.number("marker");
                return marker >= 0 && r.number("time") - marker >= sentAt;
            },
            what);
    }

    void rightClickOn(const Vector3& cell, const std::string& what) {
        mouseToCell(cell);
        const double sentAt = drawn().number("time");
        xdotool(server, "click 3");
        awaitOrderSince(sentAt, what);
    }

    // Fifteen seconds of game time: both units selected and sent near, on patrol home and back, stopped,
    // then sent home. Each input is waited on until the game shows it taken.
    void playRound() {
        xdotool(server, "key ctrl+a");
        await([](const FrameReport& r) { return r.text("selected") == "1,2"; }, "both units selected");
        rightClickOn(near, "the move near");
        playFor(6000);
        xdotool(server, "key p");
        await([](const FrameReport& r) { return r.text("armed") == "1"; }, "the patrol armed");
        mouseToCell(home);
        const double sentAt = drawn().number("time");
        xdotool(server, "click 1");
        awaitOrderSince(sentAt, "the patrol home");
        playFor(5000);
        xdotool(server, "key s");
        await(noUnitMoving, "both units stopped");
        playFor(500);
        rightClickOn(home, "the move home");
        playFor(3500);
    }
};

// Which kinds of command the replay holds.
bool holdsKind(const Replay& replay, CommandKind kind) {
    for (const ReplayCommand& c : replay.commands)
        if (c.command.kind == kind) return true;
    return false;
}

} // namespace

TEST_F(LongMatchSession, TwoMinutesOfOrdersSavesAndALoadReplayAndOneChangedByteIsNamedAtItsTick) {
    near = walkTarget();
    ASSERT_GE(near.x, 0) << "no open ground in sight near unit 1";
    launch();
    sendUnitOne(near); // a click selects unit 1 alone, the first order
    playFor(3000);
    playRound();
    xdotool(server, "key F5"); // some 18 seconds in
    SavedGame quick;
    std::string message;
    ASSERT_TRUE(waitUntil([&] {
        return readSaveFile(savesFolder(), quicksaveName, nullptr, quick, message);
    })) << "no quick save: "
        << message;
    playRound();
    playRound();
    playRound(); // some 63 seconds in
    xdotool(server, "key F9");
    ASSERT_GT(await(inMenu("Quick_Load"), "the quick load's question").frame, 0);
    xdotool(server, "key Return");
    ASSERT_GT(await(inGame, "the quick save loaded").frame, 0);
    ASSERT_TRUE(waitUntil([&] { return listReplayNames(replaysFolder()).size() == 1; }))
        << "no replay written by the load";
    for (int i = 0; i < 4; ++i) playRound(); // a minute more
    ASSERT_EQ(closeAndWait(), 0);

    const std::vector<std::string> names = listReplayNames(replaysFolder());
    ASSERT_EQ(names.size(), 2u) << "one replay per match";
    Replay first;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = replaysFolder() + "/" + names[i];
        const std::vector<uint8_t> bytes = fileBytes(path);
        Replay replay;
        ASSERT_TRUE(decodeReplay(bytes.data(), bytes.size(), replay, message)) << names[i] << ": " << message;
        EXPECT_EQ(replay.start, i == 0 ? ReplayStart::StartWorld : ReplayStart::Save) << names[i];
        EXPECT_GE(replay.endTick - replay.startTick, 60 * 1000 / 50 - 40) << names[i] << ": about a minute";
        for (CommandKind kind : {CommandKind::Move, CommandKind::Patrol, CommandKind::Stop})
            EXPECT_TRUE(holdsKind(replay, kind)) << names[i] << " lacks command kind " << (int)kind;
        const VerifyRun run = verify(path);
        EXPECT_EQ(run.status, 0) << names[i] << ": " << run.err;
        EXPECT_EQ(run.err, "") << names[i];
        if (i == 0) first = replay;
    }

    // The first move, unit 1's from its start, given by the other side: refused where it was taken.
    ASSERT_FALSE(first.commands.empty());
    ASSERT_EQ(first.commands[0].command.kind, CommandKind::Move);
    std::vector<uint8_t> changed = fileBytes(replaysFolder() + "/" + names[0]);
    changed[replayCommandAt(first, 0) + commandSide] ^= 1;
    mendReplayHeader(changed);
    const std::string changedPath = testing::TempDir() + "changed_" + std::to_string(getpid()) + ".replay";
    writeFileBytes(changedPath, changed);
    const VerifyRun run = verify(changedPath);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string tick = std::to_string(first.commands[0].ranAt);
    EXPECT_NE(run.err.find("differs at tick " + tick + " "), std::string::npos)
        << "not tick " << tick << ": " << run.err;
    std::remove(changedPath.c_str());
}
