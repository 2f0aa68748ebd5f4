// tests/saves/settings_file_test.cpp — settings.ini: defaults, round trips, kept unknown keys, and a
// default with a message for every value that cannot be read.
#include "saves/settings_file.h"

#include <SDL_keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/private_folders.h"

namespace {

void expectSameSettings(const StoredSettings& a, const StoredSettings& b) {
    EXPECT_EQ(serialiseSettings(a), serialiseSettings(b));
    EXPECT_EQ(a.graphics.smoothTerrain, b.graphics.smoothTerrain);
    EXPECT_EQ(a.windowWidth, b.windowWidth);
}

StoredSettings changedSettings() {
    StoredSettings s = defaultSettings();
    s.graphics = {1, 0, -1, -1, -1};
    s.windowWidth = 1280;
    s.windowHeight = 720;
    s.sound = {0, 100, -1};
    bindKey(s.keys, QuickSave, KeyBinding{SDLK_F9, 0});
    bindKey(s.keys, MoveCommand, KeyBinding{SDLK_KP_PLUS, ShiftModifier});
    return s;
}

TEST(SettingsFile, DefaultsAreTheGamesStartValues) {
    StoredSettings s = defaultSettings();
    EXPECT_EQ(s.graphics.swapControl, 0);
    EXPECT_EQ(s.graphics.smoothTerrain, -1);
    EXPECT_EQ(s.graphics.hideFog, 0);
    EXPECT_EQ(s.graphics.fullScreen, 0);
    EXPECT_EQ(s.graphics.invertColours, 0);
    EXPECT_EQ(s.windowWidth, 800);
    EXPECT_EQ(s.windowHeight, 600);
    std::vector<std::string> messages;
    expectSameSettings(parseSettings("", messages), s);
    expectSameSettings(loadSettingsFile("/nonexistent/namehere/settings.ini", messages), s);
    EXPECT_TRUE(messages.empty()) << "no file is no fault: " << messages[0];
}

TEST(SettingsFile, RoundTripsEverySetting) {
    StoredSettings s = changedSettings();
    std::vector<std::string> messages;
    StoredSettings back = parseSettings(serialiseSettings(s), messages);
    EXPECT_TRUE(messages.empty()) << messages[0];
    expectSameSettings(back, s);
    EXPECT_EQ(back.graphics.swapControl, 1);
    EXPECT_EQ(back.graphics.invertColours, -1);
    EXPECT_EQ(back.sound.muted, -1);
    EXPECT_EQ(back.keys.of[QuickLoad].key, SDLK_F5);
    EXPECT_EQ(back.keys.of[MoveCommand].modifiers, ShiftModifier);
}

TEST(SettingsFile, KeepsUnknownKeysAndComments) {
    std::string text =
        "# mine\nfuture_setting = 7\n[later]\nhide_fog = on\r\nkey.dance = d\n  odd key = x y z  \n";
    std::vector<std::string> messages;
    StoredSettings s = parseSettings(text, messages);
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(s.graphics.hideFog, -1);
    std::string written = serialiseSettings(s);
    for (const char* kept :
         {"# mine\n", "future_setting = 7\n", "[later]\n", "key.dance = d\n", "  odd key = x y z  \n"})
        EXPECT_NE(written.find(kept), std::string::npos) << kept;
    EXPECT_EQ(serialiseSettings(parseSettings(written, messages)), written)
        << "a second round trip adds nothing";
}

TEST(SettingsFile, BadValuesFallBackWithAMessage) {
    struct Case {
        const char* line;
        const char* setting; // in the message
        const char* written; // the value written back: the default
    } cases[] = {
        {"window_width = 10", "window_width", "window_width = 800"},
        {"window_width = 16385", "window_width", "window_width = 800"},
        {"window_height = 99999999999", "window_height", "window_height = 600"},
        {"window_height = -600", "window_height", "window_height = 600"},
        {"window_height =", "window_height", "window_height = 600"},
        {"hide_fog = maybe", "hide_fog", "hide_fog = off"},
        {"smooth_terrain = 2", "smooth_terrain", "smooth_terrain = on"},
        {"effects_volume = 101", "effects_volume", "effects_volume = 80"},
        {"ambience_volume = 5.5", "ambience_volume", "ambience_volume = 60"},
        {"mute = \xff", "mute", "mute = off"},
        {"key.move = nokey", "key.move", "key.move = m"},
        {"key.quick_save = ctrl+", "key.quick_save", "key.quick_save = f5"},
        {"this line has no equals sign", "not a key = value line", "swap_control = off"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        StoredSettings s = parseSettings(std::string("swap_control = on\n") + c.line + "\n", messages);
        ASSERT_EQ(messages.size(), 1u) << c.line;
        EXPECT_NE(messages[0].find("line 2"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.setting), std::string::npos) << messages[0];
        EXPECT_EQ(messages[0].find('\n'), std::string::npos);
        EXPECT_EQ(s.graphics.swapControl, 1) << "a bad line leaves the others: " << c.line;
        std::string written = serialiseSettings(s);
        if (std::string(c.setting) != "not a key = value line") {
            EXPECT_NE(written.find(std::string(c.written) + "\n"), std::string::npos) << written;
        }
        EXPECT_EQ(written.find(std::string(c.line) + "\n"), std::string::npos)
            << "a bad known value is not kept: " << c.line;
    }
}

TEST(SettingsFile, TwoActionsOnOneKeyGiveTheDefaultKeys) {
    std::vector<std::string> messages;
    StoredSettings s = parseSettings("key.quick_save = f6\nkey.move = f6\nhide_fog = on\n", messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("share f6"), std::string::npos) << messages[0];
    EXPECT_EQ(s.keys.of[QuickSave].key, SDLK_F5);
    EXPECT_EQ(s.keys.of[MoveCommand].key, SDLK_m);
    EXPECT_EQ(s.graphics.hideFog, -1);

    // Swapped through the file as the menu would swap them: no clash.
    messages.clear();
    s = parseSettings("key.quick_save = f9\nkey.quick_load = f5\n", messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(s.keys.of[QuickSave].key, SDLK_F9);
}

TEST(SettingsFile, SurvivesItsFileOnDisk) {
    std::string root = freshTemporaryFolder("settings_test"), path = root + "/config/namehere/settings.ini",
                message;
    ASSERT_FALSE(root.empty());
    StoredSettings s = changedSettings();
    s.keptLines.push_back("from_elsewhere = 1");
    ASSERT_TRUE(saveSettingsFile(path, s, message)) << message;
    EXPECT_NE(::access((path + ".tmp").c_str(), F_OK), 0);
    std::vector<std::string> messages;
    expectSameSettings(loadSettingsFile(path, messages), s);
    EXPECT_TRUE(messages.empty());

    // A binary file: defaults, messages, no crash. A file too large is not read at all.
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 4096; i++) out.put((char)(i * 131 % 256));
    }
    StoredSettings damaged = loadSettingsFile(path, messages);
    EXPECT_FALSE(messages.empty());
    EXPECT_EQ(damaged.windowWidth, 800);
    messages.clear();
    ASSERT_EQ(::truncate(path.c_str(), (off_t)maxSettingsBytes + 1), 0);
    expectSameSettings(loadSettingsFile(path, messages), defaultSettings());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("using the default settings"), std::string::npos) << messages[0];

    EXPECT_FALSE(saveSettingsFile(path + "/inside_a_file/settings.ini", s, message));
    EXPECT_EQ(message.rfind("cannot save the settings: ", 0), 0u) << message;
    EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

} // namespace
