// tests/saves/save_slots_test.cpp — saves on a real disk: the previous save survives every failed write,
// a damaged file is reported and left alone, and the Load list reads headers only.
#include "saves/save_slots.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "saves/file_store.h"
#include "tests/saves/save_fixture.h"
#include "tests/support/private_folders.h"

namespace {

// A path that cannot be opened gives an empty vector, not an error, so a before-and-after
// comparison proves something only once the file is known to exist. The tests assert the first
// save for that reason.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes in place and truncates first, so a shorter replacement leaves no tail of the old content.
// It bypasses writeSaveFile on purpose: this is how the tests plant damaged files and stale
// temporary ones.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Files in the folder whose names end in ".tmp".
int temporaryFiles(const std::string& folder) {
    int count = 0;
    DIR* dir = ::opendir(folder.c_str());
    while (struct dirent* entry = dir ? ::readdir(dir) : nullptr) {
        const std::string name = entry->d_name;
        count += name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
    }
    if (dir) ::closedir(dir);
    return count;
}

bool save(const std::string& folder, const std::string& name, const SaveRecord& g, std::string& message) {
    return writeSaveFile(folder, name, g.state, g.knownCells.data(), g.visitCells.data(), message);
}

// A fresh folder under /tmp, removed with everything in it at the end.
struct SaveFolder : ::testing::Test {
    std::string root;
    // Empty means nothing is mounted, which TearDown relies on. There is room for one path, so a
    // test can mount only one tmpfs.
    std::string mounted; // a tmpfs mounted by the test, unmounted at the end

    void SetUp() override {
        root = freshTemporaryFolder("saves_test");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override {
        if (!mounted.empty()) ::umount2(mounted.c_str(), MNT_DETACH);
        ::chmod(root.c_str(), 0700);
        std::string command = "chmod -R u+w '" + root + "' 2>/dev/null; rm -rf '" + root + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // A tmpfs of `options` at root/name, or false with the reason when mounting is not permitted.
    bool mountTmpfs(const std::string& name, const char* options, std::string& why) {
        std::string at = root + "/" + name;
        ::mkdir(at.c_str(), 0700);
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options) != 0) {
            why = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return false;
        }
        mounted = at;
        return true;
    }
};

TEST_F(SaveFolder, WritesIntoNewFoldersAndReadsBack) {
    std::string folder = root + "/data/namehere/saves", message;
    SaveRecord game = smallSavedGame();
    ASSERT_TRUE(save(folder, quicksaveName, game, message)) << message;
    EXPECT_EQ(temporaryFiles(folder), 0);
    SavedGame back;
    ASSERT_TRUE(readSaveFile(folder, quicksaveName, &game.state.world, back, message)) << message;
    EXPECT_TRUE(savedKnownCodes(back) == game.knownCells);
    EXPECT_TRUE(encoded(recordOf(back)) == fileBytes(savePath(folder, quicksaveName)));

    EXPECT_FALSE(readSaveFile(folder, autosaveName, nullptr, back, message));
    EXPECT_EQ(message.rfind("cannot load autosave: ", 0), 0u) << message;
}

TEST_F(SaveFolder, ListsSavesNewestFirstFromTheirHeaders) {
    SaveRecord older = smallSavedGame(1), newer = smallSavedGame(2);
    older.state.savedAtSeconds = 1000;
    older.state.gameTimeMs = 5000;
    newer.state.savedAtSeconds = 2000;
    newer.state.gameTimeMs = 65000;
    std::string message;
    EXPECT_TRUE(listSaves(root + "/absent").empty());
    ASSERT_TRUE(save(root, autosaveName, older, message)) << message;
    ASSERT_TRUE(save(root, quicksaveName, newer, message)) << message;
    // Cutting the body does not matter to the list: only the header is read.
    std::vector<uint8_t> bytes = fileBytes(savePath(root, quicksaveName));
    writeBytes(savePath(root, quicksaveName),
               std::vector<uint8_t>(bytes.begin(), bytes.begin() + saveHeaderBytes));
    std::vector<SaveListing> list = listSaves(root);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, quicksaveName);
    EXPECT_EQ(list[0].summary.gameTimeMs, 65000);
    EXPECT_EQ(list[1].name, autosaveName);
    EXPECT_EQ(list[1].summary.savedAtSeconds, 1000);

    // A damaged header goes last, with its reason, whatever its date.
    bytes = fileBytes(savePath(root, quicksaveName));
    bytes[3] ^= 1;
    writeBytes(savePath(root, quicksaveName), bytes);
    list = listSaves(root);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, autosaveName);
    EXPECT_NE(list[1].message.find("not a save"), std::string::npos) << list[1].message;
}

TEST_F(SaveFolder, DamagedFilesAreReportedAndLeftAsTheyAre) {
    SaveRecord game = smallSavedGame();
    std::string message, path = savePath(root, autosaveName);
    ASSERT_TRUE(save(root, autosaveName, game, message)) << message;
    std::vector<uint8_t> whole = fileBytes(path);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* text;
    } cases[] = {
        {"cut at 4 KiB", std::vector<uint8_t>(whole.begin(), whole.begin() + 4096), "cut short (4096 of"},
        {"cut in the header", std::vector<uint8_t>(whole.begin(), whole.begin() + 20), "inside its header"},
        {"a byte more", whole, "1 bytes too many"},
        {"empty", {}, "empty"},
        {"foreign", std::vector<uint8_t>(300, 'x'), "not a save"},
    };
    cases[2].bytes.push_back(9);
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        SavedGame untouched;
        EXPECT_FALSE(readSaveFile(root, autosaveName, nullptr, untouched, message)) << c.what;
        EXPECT_NE(message.find(c.text), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(untouched.known.grid.cells, nullptr) << c.what;
        EXPECT_TRUE(fileBytes(path) == c.bytes) << c.what << ": the file must stay as it was";
    }
    ASSERT_EQ(::mkdir((root + "/folder.save").c_str(), 0700), 0);
    SavedGame untouched;
    EXPECT_FALSE(readSaveFile(root, "folder", nullptr, untouched, message));
    EXPECT_NE(message.find("not a file"), std::string::npos) << message;
}

// A crash between the write and the rename leaves a temporary file behind (NAME.save.tmp of earlier
// versions); the old save is still whole, and the next save goes through and removes it.
TEST_F(SaveFolder, ACrashedSaveLeavesTheOldOneAndIsOvertaken) {
    SaveRecord first = smallSavedGame(1), second = smallSavedGame(2);
    std::string message, path = savePath(root, autosaveName);
    ASSERT_TRUE(save(root, autosaveName, first, message)) << message;
    writeBytes(path + ".tmp", std::vector<uint8_t>(5000, 0xAB));
    // Left by a game killed in its write two minutes ago: a temporary file that young may be a write
    // still in flight, and is left alone.
    const struct timespec crashed[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (path + ".tmp").c_str(), crashed, 0), 0);
    SavedGame back;
    ASSERT_TRUE(readSaveFile(root, autosaveName, nullptr, back, message)) << message;
    EXPECT_TRUE(savedKnownCodes(back) == first.knownCells);
    ASSERT_TRUE(save(root, autosaveName, second, message)) << message;
    EXPECT_FALSE(exists(path + ".tmp"));
    ASSERT_TRUE(readSaveFile(root, autosaveName, nullptr, back, message)) << message;
    EXPECT_TRUE(savedKnownCodes(back) == second.knownCells);

    // Each write makes a temporary file of its own: a folder under the old fixed name is no obstacle,
    // and is left as it is.
    ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0700), 0);
    EXPECT_TRUE(save(root, autosaveName, first, message)) << message;
    ASSERT_TRUE(readSaveFile(root, autosaveName, nullptr, back, message)) << message;
    EXPECT_TRUE(savedKnownCodes(back) == first.knownCells);
    EXPECT_TRUE(exists(path + ".tmp"));
}

TEST_F(SaveFolder, FullDiskKeepsThePreviousSave) {
    std::string why;
    if (!mountTmpfs("small", "size=80k", why)) GTEST_SKIP() << why;
    SaveRecord first = smallSavedGame(1), second = smallSavedGame(2);
    std::string message;
    ASSERT_TRUE(save(mounted, quicksaveName, first, message)) << message;
    std::vector<uint8_t> before = fileBytes(savePath(mounted, quicksaveName));
    // The old save and the new one's temporary file cannot both fit in 80 KiB.
    ASSERT_GT(2 * before.size(), 80u * 1024);
    EXPECT_FALSE(save(mounted, quicksaveName, second, message));
    EXPECT_EQ(message.rfind("cannot save quicksave: ", 0), 0u) << message;
    EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << message;
    EXPECT_TRUE(fileBytes(savePath(mounted, quicksaveName)) == before);
    EXPECT_EQ(temporaryFiles(mounted), 0) << "the temporary file frees its space";
    SavedGame back;
    EXPECT_TRUE(readSaveFile(mounted, quicksaveName, nullptr, back, message)) << message;
}

TEST_F(SaveFolder, ReadOnlyFolderKeepsThePreviousSave) {
    SaveRecord first = smallSavedGame(1), second = smallSavedGame(2);
    std::string message, folder = root;
    if (::geteuid() == 0) {
        // Permissions do not stop root; a file system mounted read-only does.
        std::string why;
        if (!mountTmpfs("locked", "size=1m", why)) GTEST_SKIP() << why;
        folder = mounted;
        ASSERT_TRUE(save(folder, autosaveName, first, message)) << message;
        ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"), 0)
            << std::strerror(errno);
    } else {
        ASSERT_TRUE(save(folder, autosaveName, first, message)) << message;
        ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    }
    std::vector<uint8_t> before = fileBytes(savePath(folder, autosaveName));
    EXPECT_FALSE(save(folder, autosaveName, second, message));
    EXPECT_EQ(message.rfind("cannot save autosave: ", 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_TRUE(fileBytes(savePath(folder, autosaveName)) == before);
    // A folder that cannot be made at all.
    EXPECT_FALSE(save(folder + "/deeper/saves", autosaveName, second, message));
    EXPECT_NE(message.find("cannot create"), std::string::npos) << message;
}

// The known cells of each autosave generation, newest first; an empty vector for a missing one.
std::vector<std::vector<uint8_t>> autosaveCodes(const std::string& folder) {
    std::vector<std::vector<uint8_t>> codes;
    for (const char* name : autosaveGenerationNames) {
        SavedGame back;
        std::string message;
        codes.push_back(readSaveFile(folder, name, nullptr, back, message) ? savedKnownCodes(back)
                                                                           : std::vector<uint8_t>{});
    }
    return codes;
}

// Four autosaves leave the last three, newest first, and the Load list shows them all; the quick save
// keeps no generations.
TEST_F(SaveFolder, TheAutosaveKeepsItsLastThreeGenerations) {
    const SaveRecord games[] = {smallSavedGame(1), smallSavedGame(2), smallSavedGame(3), smallSavedGame(4)};
    std::string message;
    ASSERT_TRUE(save(root, autosaveName, games[0], message)) << message;
    EXPECT_TRUE(autosaveCodes(root) == (std::vector<std::vector<uint8_t>>{games[0].knownCells, {}, {}}));
    for (int i = 1; i < 4; i++) ASSERT_TRUE(save(root, autosaveName, games[i], message)) << message;
    EXPECT_TRUE(autosaveCodes(root) == (std::vector<std::vector<uint8_t>>{
                                           games[3].knownCells, games[2].knownCells, games[1].knownCells}));
    ASSERT_TRUE(save(root, quicksaveName, games[0], message)) << message;
    ASSERT_TRUE(save(root, quicksaveName, games[1], message)) << message;
    EXPECT_FALSE(exists(savePath(root, "quicksave.1")));

    std::vector<std::string> names;
    for (const SaveListing& entry : listSaves(root)) {
        names.push_back(entry.name);
        EXPECT_EQ(entry.message, "") << entry.name;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"autosave", "autosave.1", "autosave.2", "quicksave"}));
}

// A disk with room for the three generations but not for a fourth file: the write fails before any
// generation moves, so all three are still there as they were.
TEST_F(SaveFolder, AFailedAutosaveKeepsEveryGeneration) {
    const SaveRecord games[] = {smallSavedGame(1), smallSavedGame(2), smallSavedGame(3), smallSavedGame(4)};
    std::string message;
    ASSERT_TRUE(save(root, autosaveName, games[0], message)) << message;
    const size_t pages = (fileBytes(savePath(root, autosaveName)).size() + 4095) / 4096;
    ASSERT_GT(pages, 2u) << "the slack below must be less than one save";
    std::string why, size = "size=" + std::to_string((3 * pages + 2) * 4096);
    if (!mountTmpfs("three", size.c_str(), why)) GTEST_SKIP() << why;
    for (int i = 0; i < 3; i++) ASSERT_TRUE(save(mounted, autosaveName, games[i], message)) << message;
    const std::vector<std::vector<uint8_t>> before = autosaveCodes(mounted);
    ASSERT_TRUE(before == (std::vector<std::vector<uint8_t>>{games[2].knownCells, games[1].knownCells,
                                                             games[0].knownCells}));
    EXPECT_FALSE(save(mounted, autosaveName, games[3], message));
    EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << message;
    EXPECT_TRUE(autosaveCodes(mounted) == before);
    EXPECT_EQ(temporaryFiles(mounted), 0);
}

TEST(SaveFolders, FollowTheEnvironmentAndRefuseWithoutHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder; // nullptr: no folder
    } cases[] = {
        {"/x/data", "/home/p", "/x/data/namehere"},
        {nullptr, "/home/p", "/home/p/.local/share/namehere"},
        {"", "/home/p", "/home/p/.local/share/namehere"},
        {"relative/data", "/home/p", "/home/p/.local/share/namehere"}, // relative XDG paths are ignored
        {"/x/data", nullptr, "/x/data/namehere"},
        {nullptr, nullptr, nullptr},
        {nullptr, "", nullptr},
        {"relative", "also/relative", nullptr},
    };
    for (const Case& c : cases) {
        std::string folder = "unchanged", message;
        // gameFolder takes the two values as arguments, so the whole table runs without touching
        // the process environment.
        bool ok = gameFolder(c.xdg, c.home, ".local/share", folder, message);
        // A null pointer must not be turned into a std::string, so unset values get a visible
        // label; an empty value prints as nothing.
        std::string what = std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)");
        EXPECT_EQ(ok, c.folder != nullptr) << what;
        if (c.folder)
            EXPECT_EQ(folder, c.folder) << what;
        else
            EXPECT_NE(message.find("HOME is not set"), std::string::npos) << what;
    }

    // The whole road from the environment: no HOME and no XDG gives a message, not a crash.
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // Copies, not getenv's pointers: setenv may free those.
    const bool hadXdg = std::getenv("XDG_DATA_HOME") != nullptr, hadConfig = std::getenv("XDG_CONFIG_HOME");
    std::string xdgCopy = hadXdg ? std::getenv("XDG_DATA_HOME") : "";
    std::string configCopy = hadConfig ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string folder, message;
    ::setenv("XDG_DATA_HOME", "/x/data", 1);
    EXPECT_TRUE(savesFolderFromEnvironment(folder, message)) << message;
    EXPECT_EQ(folder, "/x/data/namehere/saves");
    ::setenv("HOME", "/home/p", 1);
    ::setenv("XDG_CONFIG_HOME", "", 1);
    // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to .config under HOME.
    EXPECT_TRUE(settingsPathFromEnvironment(folder, message)) << message;
    EXPECT_EQ(folder, "/home/p/.config/namehere/settings.ini");
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(savesFolderFromEnvironment(folder, message));
    EXPECT_EQ(message.rfind("cannot save: ", 0), 0u) << message;
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_FALSE(settingsPathFromEnvironment(folder, message));
    EXPECT_EQ(message.rfind("cannot keep the settings: ", 0), 0u) << message;
    // The environment is shared by every test in the process, so it is put back. The flag keeps a
    // variable that was set but empty apart from one that was not set.
    if (hadConfig)
        ::setenv("XDG_CONFIG_HOME", configCopy.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    if (!savedHome.empty()) ::setenv("HOME", savedHome.c_str(), 1);
    if (hadXdg) ::setenv("XDG_DATA_HOME", xdgCopy.c_str(), 1);
}

TEST(SaveTexts, ShowDatesAndGameTimes) {
    struct Case {
        int32_t ms;
        const char* text;
    } cases[] = {{0, "0:00"},          {59999, "0:59"},       {65000, "1:05"},
                 {3600000, "1:00:00"}, {-5, "1193:02:47"}, {2147483647, "596:31:23"},
                 {INT32_MIN + 1000, "596:31:24"}}; // a wrapped clock counts on
    for (const Case& c : cases) EXPECT_EQ(gameTimeText(c.ms), c.text) << c.ms;
    EXPECT_EQ(saveDateText(0).size(), 16u);
}

} // namespace
