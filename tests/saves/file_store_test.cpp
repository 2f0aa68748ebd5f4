// tests/saves/file_store_test.cpp — the game's files on a real disk: two games writing one save, a
// named pipe in a file's place, a linked settings file, what killed writes leave, and a second game
// with the same files.
#include "saves/file_store.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

#include "saves/save_slots.h"
#include "saves/settings_file.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

bool write(const std::string& path, const std::string& text, std::string& message) {
    return writeFileAtomically(path, (const uint8_t*)text.data(), text.size(), message);
}

struct FileStore : ::testing::Test {
    std::string root;

    void SetUp() override {
        char name[] = "/tmp/file_store_test_XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        root = name;
    }
    void TearDown() override { EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0); }
};

// Runs `read` while a watchdog stands by: should the read still be waiting after 10 s (an open of a
// named pipe that waits for a writer), the watchdog opens the pipe's other end so that it returns. The
// result says whether it had to: a read that never waits leaves it idle.
bool readNeededAWriter(const std::string& pipe, const std::function<void()>& read) {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false, fired = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> held(lock);
        if (ended.wait_for(held, std::chrono::seconds(10), [&] { return done; })) return;
        int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK); // succeeds only with a reader waiting
        if (fd >= 0) {
            fired = true;
            ::close(fd);
        }
    });
    read();
    {
        std::lock_guard<std::mutex> held(lock);
        done = true;
    }
    ended.notify_one();
    watchdog.join();
    return fired;
}

} // namespace

// Two processes save one slot a thousand times each while a third reads it: every write succeeds and
// the file is always one whole save of one of them, never empty or a mixture.
TEST_F(FileStore, TwoGamesWritingOneSlotNeverLoseAWrite) {
    constexpr int writesEach = 1000;
    const std::string path = savePath(root, quicksaveName);
    pid_t writers[2];
    for (int w = 0; w < 2; w++) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            const std::vector<uint8_t> bytes(65536, (uint8_t)('a' + w));
            int failed = 0;
            std::string message;
            for (int i = 0; i < writesEach; i++)
                if (!writeEncodedSave(root, quicksaveName, bytes, message)) failed++;
            if (failed) std::fprintf(stderr, "writer %d: %d failed, the last: %s\n", w, failed, message.c_str());
            ::_exit(failed ? 1 : 0);
        }
    }
    int reads = 0, bad = 0, exited = 0, status[2] = {-1, -1};
    while (exited < 2) {
        std::vector<uint8_t> bytes;
        bool missing = false;
        std::string message;
        if (readFileBounded(path, 1 << 20, bytes, missing, message)) {
            reads++;
            const bool whole = bytes.size() == 65536 && (bytes[0] == 'a' || bytes[0] == 'b') &&
                               std::count(bytes.begin(), bytes.end(), bytes[0]) == 65536;
            if (!whole) bad++;
        } else if (!missing) {
            bad++;
        }
        for (int w = 0; w < 2; w++)
            if (status[w] == -1 && ::waitpid(writers[w], &status[w], WNOHANG) == writers[w]) exited++;
    }
    for (int w = 0; w < 2; w++) {
        EXPECT_TRUE(WIFEXITED(status[w]) && WEXITSTATUS(status[w]) == 0) << "writer " << w << " lost writes";
    }
    EXPECT_GT(reads, 0);
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    const std::string left = fileText(path);
    EXPECT_EQ(left.size(), 65536u);
}

// A named pipe in place of a save or of the settings file is refused at once with its reason, by every
// reader: a quick load, the Load list and the settings at start.
TEST_F(FileStore, ANamedPipeInAFilesPlaceIsRefusedAtOnce) {
    const std::string save = savePath(root, quicksaveName), settings = root + "/settings.ini";
    ASSERT_EQ(::mkfifo(save.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    std::string message;
    SavedGame untouched;
    EXPECT_FALSE(readNeededAWriter(save, [&] {
        EXPECT_FALSE(readSaveFile(root, quicksaveName, nullptr, untouched, message));
    })) << "the load waited for a writer";
    EXPECT_NE(message.find("not a file (a named pipe)"), std::string::npos) << message;
    std::vector<SaveListing> list;
    EXPECT_FALSE(readNeededAWriter(save, [&] { list = listSaves(root); })) << "the list waited";
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NE(list[0].message.find("not a file"), std::string::npos) << list[0].message;
    std::vector<std::string> messages;
    EXPECT_FALSE(readNeededAWriter(settings, [&] { loadSettingsFile(settings, messages); }))
        << "the settings waited";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("not a file"), std::string::npos) << messages[0];
    struct stat info;
    ASSERT_EQ(::lstat(save.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it is";
}

// A linked settings file (absolute, relative, dangling, or a link to a link) is written through: the
// links stay, and the file at the end of them gets the text.
TEST_F(FileStore, ALinkedFileIsWrittenThroughAndStaysALink) {
    ASSERT_EQ(::mkdir((root + "/dotfiles").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((root + "/config").c_str(), 0700), 0);
    struct Case {
        const char* link;    // in root/config
        const char* points;  // where it points
        const char* target;  // the file that must get the text, under root
        const char* through; // a second link on the way, or ""
    } cases[] = {
        {"absolute.ini", "", "dotfiles/absolute.ini", ""},
        {"relative.ini", "../dotfiles/relative.ini", "dotfiles/relative.ini", ""},
        {"twice.ini", "hop.ini", "dotfiles/twice.ini", "hop.ini"},
    };
    for (const Case& c : cases) {
        const std::string link = root + "/config/" + c.link, target = root + "/" + c.target;
        std::string points = c.points[0] ? c.points : target;
        if (c.through[0]) {
            ASSERT_EQ(::symlink(target.c_str(), (root + "/config/" + c.through).c_str()), 0);
            points = c.through;
        }
        ASSERT_EQ(::symlink(points.c_str(), link.c_str()), 0) << c.link;
        std::string message;
        for (const char* text : {"first = 1\n", "second = 2\n"}) { // dangling, then existing
            ASSERT_TRUE(write(link, text, message)) << c.link << ": " << message;
            EXPECT_EQ(fileText(target), text) << c.link;
        }
        struct stat info;
        ASSERT_EQ(::lstat(link.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << c.link << " became a plain file";
    }
    const std::string loop = root + "/config/loop.ini";
    ASSERT_EQ(::symlink("loop.ini", loop.c_str()), 0);
    std::string message;
    EXPECT_FALSE(write(loop, "x = 1\n", message));
    EXPECT_NE(message.find(loop), std::string::npos) << message;
}

// A temporary file as a write killed two minutes ago left it.
static void writeKilledWrites(const std::string& path, const char* text) {
    writeText(path, text);
    const struct timespec times[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A write removes what killed writes left in its folder (of this version and of earlier ones), and
// nothing else; an existing file keeps its permissions.
TEST_F(FileStore, AWriteClearsTheTemporaryFilesOfKilledWrites) {
    const char* stale[] = {"autosave.save.tmp", "quicksave.save.Ab3dE9.tmp", "settings.ini.tmp",
                           "settings.ini.zzzzzz.tmp"};
    const char* kept[] = {"notes.txt.tmp", "keep.tmp", "autosave.save", "quicksave.save.tmp.bak"};
    for (const char* name : stale) writeKilledWrites(root + "/" + name, "partial");
    for (const char* name : kept) writeKilledWrites(root + "/" + name, "mine");
    // A write that waited for the lock in vain goes on without it: its fresh temporary file is kept.
    writeText(root + "/quicksave.save.Fr3sh1.tmp", "in flight");
    ASSERT_EQ(::mkdir((root + "/folder.save.tmp").c_str(), 0700), 0);
    ASSERT_EQ(::chmod((root + "/autosave.save").c_str(), 0640), 0);
    std::string message;
    ASSERT_TRUE(write(root + "/autosave.save", "new", message)) << message;
    for (const char* name : stale) EXPECT_FALSE(exists(root + "/" + name)) << name;
    for (const char* name : kept) EXPECT_TRUE(exists(root + "/" + name)) << name;
    EXPECT_TRUE(exists(root + "/quicksave.save.Fr3sh1.tmp")) << "a write in flight without the lock";
    EXPECT_TRUE(exists(root + "/folder.save.tmp")) << "a folder is never removed";
    EXPECT_EQ(fileText(root + "/autosave.save"), "new");
    struct stat info;
    ASSERT_EQ(::stat((root + "/autosave.save").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // In a folder reached through a link, the player's own, only the linked file's leftovers go.
    const std::string own = root + "/dotfiles";
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(::symlink((own + "/game.ini").c_str(), (root + "/settings.ini").c_str()), 0);
    for (const char* name : {"game.ini.tmp", "game.ini.a1b2c3.tmp", "editor.ini.tmp", "old.save.tmp"})
        writeKilledWrites(own + "/" + name, "partial");
    ASSERT_TRUE(write(root + "/settings.ini", "x = 1\n", message)) << message;
    EXPECT_FALSE(exists(own + "/game.ini.tmp"));
    EXPECT_FALSE(exists(own + "/game.ini.a1b2c3.tmp"));
    EXPECT_TRUE(exists(own + "/editor.ini.tmp"));
    EXPECT_TRUE(exists(own + "/old.save.tmp"));
}

// While another game holds the folder's lock (its write in flight), a write waits for it; when the lock
// does not come it still writes, but leaves the other game's temporary file alone.
TEST_F(FileStore, AnotherGamesWriteInFlightKeepsItsTemporaryFile) {
    const std::string inFlight = root + "/autosave.save.Q1w2e3.tmp";
    writeKilledWrites(inFlight, "half a save"); // old enough to be a killed write's, but for the lock
    int other = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    std::string message;
    EXPECT_TRUE(write(root + "/quicksave.save", "mine", message)) << message; // after the 5 s wait
    EXPECT_TRUE(exists(inFlight));
    ::close(other);
    EXPECT_TRUE(write(root + "/quicksave.save", "again", message)) << message;
    EXPECT_FALSE(exists(inFlight)) << "with the lock free it is a killed write's";
}

// The first game to claim a folder holds it; a second (here a second claim, another open file) is told
// that the files are shared, and may claim it once the first has ended.
TEST_F(FileStore, ASecondGameWithTheSameFilesIsTold) {
    const std::string folder = root + "/data/namehere";
    int first = -1, second = -1;
    std::string message;
    EXPECT_TRUE(claimFolder(folder, first, message)) << message;
    EXPECT_GE(first, 0);
    EXPECT_FALSE(claimFolder(folder, second, message));
    EXPECT_EQ(second, -1);
    EXPECT_NE(message.find("another game is running with the same files (" + folder + ")"), std::string::npos)
        << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
    ::close(first);
    message.clear();
    EXPECT_TRUE(claimFolder(folder, second, message)) << message;
    ::close(second);
}
