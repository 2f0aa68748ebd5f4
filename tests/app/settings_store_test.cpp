// The settings that last, as the game reads them at start and writes them on a change: the file's
// values reach the game's settings, a bad value gives its default with a message, no file changes
// nothing, and a change is written while an unchanged setting writes nothing.
#include "app/settings_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/game_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/private_folders.h"

namespace {

class SettingsStoreTest : public GameTest {
  protected:
    std::string folder, path;
    std::string previous;
    bool hadPrevious = false;

    void SetUp() override {
        folder = freshTemporaryFolder("settings_store_test");
        ASSERT_FALSE(folder.empty());
        path = folder + "/namehere/settings.ini";
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadPrevious = old != nullptr;
        if (old) previous = old;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    void TearDown() override {
        if (hadPrevious)
            setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::system(("rm -rf " + folder).c_str());
    }
    void writeFile(const std::string& text) {
        std::system(("mkdir -p " + folder + "/namehere").c_str());
        std::ofstream(path) << text;
    }
    std::string readFile() { return fileText(path); }
};

bool sameSettings(const Settings& a, const Settings& b) {
    return serialiseSettings(storedSettingsOf(a, defaultSettings())) ==
           serialiseSettings(storedSettingsOf(b, defaultSettings()));
}

} // namespace

TEST_F(SettingsStoreTest, NoFileStartsAsTheGameAlwaysDidAndWritesNothingUntilAChange) {
    readSettingsAtStart(game);
    EXPECT_TRUE(sameSettings(settings, startSettings()));
    keepSettings(game);
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "nothing changed, nothing written";
    settings.hideFog = -1;
    keepSettings(game);
    EXPECT_NE(readFile().find("hide_fog = on"), std::string::npos) << readFile();
}

TEST_F(SettingsStoreTest, TheFilesValuesReachTheGameAndABadOneGivesItsDefaultWithAMessage) {
    writeFile("smooth_terrain = off\nfull_screen = on\ninvert_colours = purple\nwindow_width = 1000\n"
              "window_height = 700\nkey.pan_left = a\nfuture_setting = 3\nhud_scale = 1.5x\n"
              "minimap_corner = top left\n");
    testing::internal::CaptureStderr();
    readSettingsAtStart(game);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("invert_colours"), std::string::npos) << said;
    EXPECT_EQ(settings.smoothTerrain, 0);
    EXPECT_EQ(settings.fullScreen, -1);
    EXPECT_EQ(settings.invertColours, 0);
    EXPECT_EQ(settings.screenWidth, 1000);
    EXPECT_EQ(settings.screenHeight, 700);
    EXPECT_EQ(settings.keys.of[PanLeft].key, 'a');
    EXPECT_EQ(settings.hudScale, 150);
    EXPECT_EQ(settings.minimapCorner, 3);

    // In full screen the window size written stays the window's, not the screen's; unknown keys stay.
    settings.screenWidth = 1024;
    settings.screenHeight = 768;
    settings.swapControl = 1;
    keepSettings(game);
    const std::string text = readFile();
    EXPECT_NE(text.find("swap_control = on"), std::string::npos) << text;
    EXPECT_NE(text.find("window_width = 1000"), std::string::npos) << text;
    EXPECT_NE(text.find("future_setting = 3"), std::string::npos) << text;
    EXPECT_NE(text.find("hud_scale = 1.5x\nminimap_corner = top left\n"), std::string::npos) << text;
}

// A file the game could not read and one whose keys clash are both left byte for byte as they were,
// however the settings change in the run; the menus say why, and the clash costs only its one binding.
TEST_F(SettingsStoreTest, AFileItCouldNotReadWhollyIsNeverWrittenOver) {
    std::string big = "# the player's own\nhide_fog = on\n";
    while (big.size() <= maxSettingsBytes) big += "future_setting = " + std::string(60, 'x') + "\n";
    struct Case {
        std::string text, said;
        int32_t hideFog; // as the game starts with it
    } cases[] = {
        {big, "larger than", 0},
        {"hide_fog = on\nkey.pan_left = a\nkey.pan_down = s\nmute = on\n", "line 3: key.pan_down = s", -1},
    };
    for (const Case& c : cases) {
        writeFile(c.text);
        game.files = GameFiles{};
        settings = startSettings();
        testing::internal::CaptureStderr();
        readSettingsAtStart(game);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("as it is"), std::string::npos) << said;
        EXPECT_NE(game.files.menuMessage.find("as it is"), std::string::npos) << game.files.menuMessage;
        EXPECT_EQ(settings.hideFog, c.hideFog) << c.said;
        settings.swapControl = 1;
        settings.keys.of[MoveCommand].key = 'n';
        keepSettings(game);
        EXPECT_TRUE(readFile() == c.text) << c.said << ": the file was written over";
    }
    EXPECT_EQ(settings.keys.of[PanLeft].key, 'a') << "the clash reset the other keys";
    EXPECT_EQ(settings.keys.of[PanDown].key, SDLK_DOWN);
    EXPECT_EQ(settings.sound.muted, -1);
}

// A write that fails is told in the next menu as a save's trouble is; once one works, the menu is clear.
TEST_F(SettingsStoreTest, AFailedWriteIsToldInTheMenus) {
    writeFile("hide_fog = on\n");
    readSettingsAtStart(game);
    EXPECT_EQ(game.files.menuMessage, "");
    // A folder in the file's place: no write can replace it, not even root's.
    ASSERT_EQ(std::system(("rm " + path + " && mkdir -p " + path + "/inside").c_str()), 0);
    settings.swapControl = 1;
    testing::internal::CaptureStderr();
    keepSettings(game);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.files.menuMessage.rfind("cannot save the settings: ", 0), 0u) << game.files.menuMessage;
    EXPECT_EQ(said, "namehere: " + game.files.menuMessage + "\n");
    ASSERT_EQ(std::system(("rm -r " + path).c_str()), 0);
    settings.hideFog = 0;
    keepSettings(game);
    EXPECT_EQ(game.files.menuMessage, "");
    EXPECT_NE(readFile().find("hide_fog = off"), std::string::npos);
}

// Thousands of bad lines give twenty lines on stderr and one that counts the rest.
TEST_F(SettingsStoreTest, SaysAtMostTwentyLinesOnStderr) {
    std::string text;
    for (int i = 0; i < 5000; i++) text += "volume of the sea\n";
    writeFile(text);
    testing::internal::CaptureStderr();
    readSettingsAtStart(game);
    const std::string said = testing::internal::GetCapturedStderr();
    std::istringstream lines(said);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    ASSERT_EQ(all.size(), 21u) << said.substr(0, 2000);
    EXPECT_EQ(all.back(), "namehere: ... and 4980 more");
    EXPECT_NE(game.files.menuMessage.find("line 1: "), std::string::npos) << game.files.menuMessage;
}
