// Replays in the real executable: a game played with real input (select, move, patrol, F5, stop, move,
// F9, a move after the load), then quit with a close request, leaves two replays, one per match, and
// `namehere --verify-replay` plays each again to the same hashes; the first with one byte of a command
// changed (its checksum repaired) differs, named at that command's own tick.
#include <string>
#include <vector>

#include "saves/replay_file.h"
#include "saves/save_slots.h"
#include "tests/e2e/replay_session.h"

TEST_F(ReplaySession, EveryMatchLeavesAReplayThatVerifiesAndOneChangedCommandDiffersAtItsTick) {
    const Vector3 target = walkTarget();
    ASSERT_GE(target.x, 0) << "no open ground in sight near unit 1";
    launch();
    sendUnitOne(target);
    playFor(400);
    xdotool(server, "key p");
    mouseToCell(unitOne);
    xdotool(server, "click 1"); // the armed patrol, back to the start and out again
    playFor(600);
    xdotool(server, "key F5");
    SavedGame quick;
    std::string message;
    ASSERT_TRUE(waitUntil([&] { return readSaveFile(savesFolder(), quicksaveName, nullptr, quick, message); }))
        << "no quick save: " << message;
    xdotool(server, "key s"); // stop
    playFor(300);
    mouseToCell(target);
    xdotool(server, "click 3");
    playFor(300);
    xdotool(server, "key F9"); // the first match ends here, once its question is answered
    ASSERT_GT(await(inMenu("Quick_Load"), "the quick load's question").frame, 0);
    xdotool(server, "key Return");
    ASSERT_TRUE(waitUntil([&] { return listReplayNames(replaysFolder()).size() == 1; }))
        << "no replay written by the load";
    mouseToCell(target);
    xdotool(server, "click 3"); // unit 1 was selected in the quick save
    playFor(1500);
    ASSERT_EQ(closeAndWait(), 0);

    const std::vector<std::string> names = listReplayNames(replaysFolder());
    ASSERT_EQ(names.size(), 2u) << "one replay per match";
    for (const std::string& name : names) {
        const VerifyRun run = verify(replaysFolder() + "/" + name);
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        EXPECT_EQ(run.err, "") << name;
    }

    // The first match's first move made a stop: one byte of the file, and the header's checksum.
    const std::string first = replaysFolder() + "/" + names[0];
    const std::vector<uint8_t> bytes = fileBytes(first);
    Replay replay;
    ASSERT_TRUE(decodeReplay(bytes.data(), bytes.size(), replay, message)) << message;
    ASSERT_EQ(replay.start, ReplayStart::StartWorld);
    size_t move = 0;
    while (move < replay.commands.size() && replay.commands[move].command.kind != CommandKind::Move) ++move;
    ASSERT_LT(move, replay.commands.size()) << "no move in the first match";
    replay.commands[move].command.kind = CommandKind::Stop;
    std::vector<uint8_t> changed;
    encodeReplay(replay, changed);
    ASSERT_EQ(changed.size(), bytes.size());
    int differing = 0;
    for (size_t i = replayHeaderBytes; i < bytes.size(); ++i) differing += bytes[i] != changed[i];
    EXPECT_EQ(differing, 1) << "one byte of the payload";
    const int32_t expected = replay.commands[move].ranAt;
    const std::string changedPath = testing::TempDir() + "changed_" + std::to_string(getpid()) + ".replay";
    writeFileBytes(changedPath, changed);
    const VerifyRun run = verify(changedPath);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string named = "differs at tick " + std::to_string(expected) + " ";
    EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
    std::remove(changedPath.c_str());
}

// A match of one walk, then the game started again and its replay chosen in Load > Replays: unit 1
// walks as it did at 8x, stands still while Space pauses, and a right click orders nothing. The
// playback leaves no replay of its own and no autosave.
TEST_F(ReplaySession, AReplayChosenInLoadPlaysBackWithPauseAndSpeedAndTakesNoOrders) {
    const Vector3 target = walkTarget();
    ASSERT_GE(target.x, 0) << "no open ground in sight near unit 1";
    launch();
    sendUnitOne(target);
    await([&](const FrameReport& r) { return unitCell(r, 1) == cellText(target) && noUnitMoving(r); },
          "unit 1 at the target");
    playFor(300);
    ASSERT_EQ(closeAndWait(), 0);
    ASSERT_EQ(listReplayNames(replaysFolder()).size(), 1u);
    SavedGame played;
    std::string message;
    ASSERT_TRUE(readSaveFile(savesFolder(), autosaveName, nullptr, played, message)) << message;

    launchToMenu();
    key("Down Return"); // "Load": the autosave, then "Replays"
    ASSERT_GT(await(inMenu("Load"), "the Load menu").frame, 0);
    key("Down Return");
    ASSERT_GT(await(inMenu("Replays"), "the Replays menu").frame, 0);
    key("Return"); // the newest replay
    ASSERT_GT(await(inGame, "the replay played back").frame, 0);
    await([](const FrameReport& r) { return unitCell(r, 1) == cellText(unitOne); }, "unit 1 at its start");
    key("4"); // 8x
    await([&](const FrameReport& r) { return unitCell(r, 1) == cellText(target) && noUnitMoving(r); },
          "unit 1 walking to the target as recorded");

    key("space");
    drawn(); // the frame that took the key may still have moved the clock on
    const double pausedAt = drawn().number("time");
    drawn();
    EXPECT_EQ(drawn().number("time"), pausedAt) << "game time went on while paused";
    key("space");
    mouseToCell(unitOne);
    xdotool(server, "click 3"); // would send unit 1 back, were it an order
    playFor(1500);
    EXPECT_EQ(unitCell(drawn(), 1), cellText(target)) << "a right click ordered unit 1 in a playback";
    mouseTo({400, 20});
    ASSERT_EQ(closeAndWait(), 0);
    EXPECT_EQ(listReplayNames(replaysFolder()).size(), 1u) << "a playback was recorded";
    SavedGame after;
    ASSERT_TRUE(readSaveFile(savesFolder(), autosaveName, nullptr, after, message)) << message;
    EXPECT_EQ(after.state.gameTimeMs, played.state.gameTimeMs) << "the playback wrote the autosave";
}
