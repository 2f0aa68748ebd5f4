// The replay format: what is written comes back whole and the same to the byte, every damaged or forged
// file is refused with its one-line reason, and the replays folder keeps the newest twenty.
#include "saves/replay_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/replay_bytes.h"

namespace {

// A replay started from a save of four bytes: three commands over two ticks (one a late one, stamped
// for the tick before), four checkpoints (the commands' two ticks among them).
Replay sampleReplay() {
    Replay r;
    r.start = ReplayStart::Save;
    r.save = {1, 2, 3, 4};
    r.startTick = 100;
    r.startHash = 0x0123456789abcdefull;
    r.endTick = 160;
    r.commands = {{101, {101, 0, CommandKind::Move, {1, 2}, Cell(510, 20, -3)}},
                  {101, {100, 0, CommandKind::Stop, {2}, Cell(0, 0, 0)}},
                  {140, {140, 1, CommandKind::Patrol, {3}, Cell(1, 2, 3)}}};
    r.checkpoints = {{101, 10}, {120, 11}, {140, 0xffffffffffffffffull}, {160, 13}};
    return r;
}

// Payload offsets of the sample: start kind 0, start tick 4, end tick 16, save size 20, first command 36.
constexpr size_t payloadAt = replayHeaderBytes;
constexpr size_t firstCommandAt = payloadAt + 28 + 4 + 4; // after the save's four bytes and the count

} // namespace

TEST(ReplayFile, AnEncodedReplayDecodesWholeAndEncodesToTheSameBytes) {
    std::vector<uint8_t> bytes, again;
    encodeReplay(sampleReplay(), bytes);
    Replay read;
    std::string message;
    ASSERT_TRUE(decodeReplay(bytes.data(), bytes.size(), read, message)) << message;
    const Replay r = sampleReplay();
    EXPECT_EQ(read.start, r.start);
    EXPECT_EQ(read.save, r.save);
    EXPECT_EQ(read.startTick, 100);
    EXPECT_EQ(read.startHash, r.startHash);
    EXPECT_EQ(read.endTick, 160);
    ASSERT_EQ(read.commands.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const SimCommand &a = read.commands[i].command, &b = r.commands[i].command;
        EXPECT_EQ(read.commands[i].ranAt, r.commands[i].ranAt) << i;
        EXPECT_EQ(a.tick, b.tick) << i;
        EXPECT_EQ(a.side, b.side) << i;
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.units, b.units) << i;
        EXPECT_TRUE(a.target.x == b.target.x && a.target.y == b.target.y && a.target.z == b.target.z) << i;
    }
    ASSERT_EQ(read.checkpoints.size(), 4u);
    EXPECT_EQ(read.checkpoints[2].tick, 140);
    EXPECT_EQ(read.checkpoints[2].hash, 0xffffffffffffffffull);
    EXPECT_EQ(read.version, replayFormatVersion);
    encodeReplay(read, again);
    EXPECT_EQ(again, bytes);

    Replay empty{ReplayStart::StartWorld, {}, 0, 7, 0, {}, {}}; // a match quit before its first tick
    encodeReplay(empty, bytes);
    EXPECT_TRUE(decodeReplay(bytes.data(), bytes.size(), read, message)) << message;
    EXPECT_TRUE(read.save.empty() && read.commands.empty() && read.checkpoints.empty());
}

// A file of the first version checked only every twentieth tick and at the end: it is read as it is,
// keeps its version and writes back the same bytes; in the current version the unchecked command tick
// is refused.
TEST(ReplayFile, AVersionOneFileWithoutCommandTickCheckpointsStillReads) {
    Replay old = sampleReplay();
    old.checkpoints.erase(old.checkpoints.begin()); // tick 101's
    old.version = 1;
    std::vector<uint8_t> bytes, again;
    encodeReplay(old, bytes);
    EXPECT_EQ(bytes[8], 1);
    Replay read;
    std::string message;
    ASSERT_TRUE(decodeReplay(bytes.data(), bytes.size(), read, message)) << message;
    EXPECT_EQ(read.version, 1u);
    EXPECT_EQ(read.checkpoints.size(), 3u);
    encodeReplay(read, again);
    EXPECT_EQ(again, bytes);

    old.version = replayFormatVersion;
    encodeReplay(old, bytes);
    EXPECT_FALSE(decodeReplay(bytes.data(), bytes.size(), read, message));
    EXPECT_EQ(message, "a command's tick has no checkpoint");
}

// Each fault planted in a good file; `mend` false leaves the header as the fault made it, true repairs its
// size and checksum, so that the payload's own checks are what refuses it.
TEST(ReplayFile, DamagedAndForgedFilesAreRefusedWithTheirReason) {
    using Edit = void (*)(std::vector<uint8_t>&);
    struct Case {
        const char* fault;
        Edit edit;
        bool mend;
        const char* reason;
    } cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, false, "not a replay file"},
        {"magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, false, "not a replay file"},
        {"version 0", [](std::vector<uint8_t>& b) { b[8] = 0; }, false, "version 0 is not known"},
        {"a later version", [](std::vector<uint8_t>& b) { b[8] = 3; }, false, "version 3 is not known"},
        {"cut short", [](std::vector<uint8_t>& b) { b.pop_back(); }, false, "size is not the one"},
        {"a byte changed", [](std::vector<uint8_t>& b) { b[firstCommandAt + 16] ^= 1; }, false, "checksum"},
        {"start kind", [](std::vector<uint8_t>& b) { b[payloadAt] = 2; }, true, "unknown kind of start"},
        {"save for a start world", [](std::vector<uint8_t>& b) { b[payloadAt] = 0; }, true, "its kind"},
        {"ends before it begins", [](std::vector<uint8_t>& b) { putReplayU32(b, payloadAt + 16, 99); }, true,
         "ends before it begins"},
        {"longer than a day", [](std::vector<uint8_t>& b) { putReplayU32(b, payloadAt + 16, 100 + maxReplayTicks + 1); },
         true, "longer than a day"},
        {"save larger than the file", [](std::vector<uint8_t>& b) { putReplayU32(b, payloadAt + 24, 1); }, true,
         "its kind or the file"},
        {"command before the start", [](std::vector<uint8_t>& b) { putReplayU32(b, firstCommandAt, 100); }, true,
         "outside the match"},
        {"commands out of order", [](std::vector<uint8_t>& b) { putReplayU32(b, firstCommandAt, 102); }, true,
         "before the one ahead"},
        {"huge command count", [](std::vector<uint8_t>& b) { putReplayU32(b, firstCommandAt - 4, 0xffffffffu); },
         true, "more commands than the file holds"},
        {"huge unit count", [](std::vector<uint8_t>& b) { putReplayU32(b, firstCommandAt + 28, 0x7fffffffu); }, true,
         "more units than the file holds"},
        {"checkpoint out of order", [](std::vector<uint8_t>& b) { putReplayU32(b, b.size() - 24, 110); }, true,
         "out of order"},
        {"a byte left over", [](std::vector<uint8_t>& b) { b.push_back(0); }, true, "do not fill the rest"},
        {"a command's tick unchecked", [](std::vector<uint8_t>& b) { putReplayU32(b, b.size() - 48, 102); }, true,
         "a command's tick has no checkpoint"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        encodeReplay(sampleReplay(), bytes);
        c.edit(bytes);
        if (c.mend) mendReplayHeader(bytes);
        Replay read = sampleReplay();
        read.endTick = -5; // untouched on failure
        std::string message;
        EXPECT_FALSE(decodeReplay(bytes.data(), bytes.size(), read, message)) << c.fault;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.fault << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << c.fault;
        EXPECT_EQ(read.endTick, -5) << c.fault;
    }
}

// Twenty-two replays, two ended within one second: each gets its own name, the two oldest go, and
// files of other names in the folder stay.
TEST(ReplayFile, TheFolderKeepsTheNewestTwentyReplays) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/replays-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const char* other : {"notes.txt", "replay-mine.replay"}) {
        std::FILE* file = std::fopen((folder + "/" + other).c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    std::vector<uint8_t> bytes;
    encodeReplay(sampleReplay(), bytes);
    std::vector<std::string> paths;
    for (int i = 0; i < 22; ++i) {
        std::string path, message;
        const int64_t second = 1798761600 + (i < 2 ? 0 : 60); // 2027-01-01 00:00:00 UTC, then a minute on
        ASSERT_TRUE(writeReplayFile(folder, second, bytes, path, message)) << message;
        paths.push_back(path);
    }
    EXPECT_EQ(paths[0], folder + "/replay-20270101-000000-00.replay");
    EXPECT_EQ(paths[1], folder + "/replay-20270101-000000-01.replay");
    EXPECT_EQ(paths[21], folder + "/replay-20270101-000100-19.replay");
    const std::vector<std::string> names = listReplayNames(folder);
    ASSERT_EQ(names.size(), (size_t)keptReplays);
    EXPECT_EQ(names.front(), "replay-20270101-000100-00.replay");
    EXPECT_EQ(names.back(), "replay-20270101-000100-19.replay");
    struct stat seen;
    EXPECT_EQ(stat((folder + "/notes.txt").c_str(), &seen), 0);
    EXPECT_EQ(stat((folder + "/replay-mine.replay").c_str(), &seen), 0) << "not a name the game gives";
    for (const std::string& name : names) std::remove((folder + "/" + name).c_str());
    std::remove((folder + "/notes.txt").c_str());
    std::remove((folder + "/replay-mine.replay").c_str());
    rmdir(folder.c_str());
}
