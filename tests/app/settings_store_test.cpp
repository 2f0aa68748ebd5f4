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
              "window_height = 700\nkey.pan_left = a\nfuture_setting = 3\n");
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

    // In full screen the window size written stays the window's, not the screen's; unknown keys stay.
    settings.screenWidth = 1024;
    settings.screenHeight = 768;
    settings.swapControl = 1;
    keepSettings(game);
    const std::string text = readFile();
    EXPECT_NE(text.find("swap_control = on"), std::string::npos) << text;
    EXPECT_NE(text.find("window_width = 1000"), std::string::npos) << text;
    EXPECT_NE(text.find("future_setting = 3"), std::string::npos) << text;
}
