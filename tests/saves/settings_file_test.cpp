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

// The serialised text covers what the file stores, but a field the serialiser forgot would be
// missing from both sides and still match. The two direct comparisons guard against that for their
// fields.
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
    s.frameCap = -1;
    s.edgeScrollWindowed = -1;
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
    EXPECT_EQ(s.frameCap, 0); // the display's rate
    EXPECT_EQ(s.edgeScrollWindowed, 0);
    EXPECT_EQ(s.keys.of[NextIdleUnit].key, SDLK_PERIOD);
    EXPECT_EQ(s.keys.of[FollowUnit].key, SDLK_f);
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
    EXPECT_EQ(back.frameCap, -1);
    EXPECT_EQ(back.edgeScrollWindowed, -1);
    EXPECT_NE(serialiseSettings(s).find("edge_scroll_in_window = on\n"), std::string::npos);
    EXPECT_EQ(back.sound.muted, -1);
    EXPECT_EQ(back.keys.of[QuickLoad].key, SDLK_F5);
    EXPECT_EQ(back.keys.of[MoveCommand].modifiers, ShiftModifier);
}

// The cap's three forms read back as they were written, in any case.
TEST(SettingsFile, TheFrameCapIsTheDisplaysRateUnlimitedOrANumber) {
    struct Case {
        const char* value;
        int32_t cap;
        const char* written;
    } cases[] = {{"display", 0, "display"},
                 {"Unlimited", -1, "unlimited"},
                 {"10", 10, "10"},
                 {"144", 144, "144"},
                 {"1000", 1000, "1000"}};
    for (auto c : cases) {
        std::vector<std::string> messages;
        StoredSettings s = parseSettings(std::string("frame_cap = ") + c.value + "\n", messages);
        EXPECT_TRUE(messages.empty()) << c.value << ": " << messages[0];
        EXPECT_EQ(s.frameCap, c.cap) << c.value;
        EXPECT_NE(serialiseSettings(s).find(std::string("frame_cap = ") + c.written + "\n"),
                  std::string::npos)
            << c.value;
    }
}

// The Layout settings: every scale and corner reads back as written, in any case; anything else is its
// default (1x, bottom left) with a message that names the line and what the key takes.
TEST(SettingsFile, TheLayoutSettingsRoundTripAndBadValuesFallBack) {
    struct Case {
        const char* line;
        int32_t scale, corner;
        const char* written; // the line as written back, "" for a bad value
    } cases[] = {{"hud_scale = 1x", 100, 1, "hud_scale = 1x"},
                 {"hud_scale = 1.5X", 150, 1, "hud_scale = 1.5x"},
                 {"hud_scale = 2x", 200, 1, "hud_scale = 2x"},
                 {"minimap_corner = bottom right", 100, 0, "minimap_corner = bottom right"},
                 {"minimap_corner = Top Right", 100, 2, "minimap_corner = top right"},
                 {"minimap_corner = top left", 100, 3, "minimap_corner = top left"},
                 {"hud_scale = 3x", 100, 1, ""},
                 {"hud_scale = 200", 100, 1, ""},
                 {"hud_scale = ", 100, 1, ""},
                 {"minimap_corner = middle", 100, 1, ""},
                 {"minimap_corner = 2", 100, 1, ""}};
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        const StoredSettings s = parseSettings(std::string("# mine\n") + c.line + "\n", messages);
        EXPECT_EQ(s.hudScale, c.scale) << c.line;
        EXPECT_EQ(s.minimapCorner, c.corner) << c.line;
        const std::string text = serialiseSettings(s);
        if (*c.written) {
            EXPECT_TRUE(messages.empty()) << c.line << ": " << messages[0];
            EXPECT_NE(text.find(std::string(c.written) + "\n"), std::string::npos) << c.line;
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << c.line;
        EXPECT_EQ(messages[0].rfind("settings.ini line 2: ", 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find(" or "), std::string::npos) << messages[0];
        EXPECT_NE(text.find("hud_scale = 1x\nminimap_corner = bottom left\n"), std::string::npos) << text;
    }
    StoredSettings changed = defaultSettings();
    changed.hudScale = 150;
    changed.minimapCorner = 3;
    std::vector<std::string> messages;
    const StoredSettings back = parseSettings(serialiseSettings(changed), messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(back.hudScale, 150);
    EXPECT_EQ(back.minimapCorner, 3);
}

TEST(SettingsFile, KeepsUnknownKeysAndComments) {
    // Mixes what a hand-edited file may hold: a section header that does not stop hide_fog below
    // it from applying, a \r\n ending that must not become part of the value, and an unknown key.*
    // action that is kept without a message.
    std::string text =
        "# mine\nfuture_setting = 7\n[later]\nhide_fog = on\r\nkey.dance = d\n  odd key = x y z  \n";
    std::vector<std::string> messages;
    StoredSettings s = parseSettings(text, messages);
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(s.graphics.hideFog, -1);
    std::string written = serialiseSettings(s);
    // Kept lines must come back exactly, including the spaces at both ends of the odd key line.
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
        {"frame_cap = 9", "frame_cap", "frame_cap = display"},
        {"frame_cap = 1001", "frame_cap", "frame_cap = display"},
        {"frame_cap = -1", "frame_cap", "frame_cap = display"},
        {"frame_cap = vsync", "frame_cap", "frame_cap = display"},
        {"effects_volume = 101", "effects_volume", "effects_volume = 80"},
        {"ambience_volume = 5.5", "ambience_volume", "ambience_volume = 60"},
        {"mute = \xff", "mute", "mute = off"},
        {"key.move = nokey", "key.move", "key.move = m"},
        {"key.quick_save = ctrl+", "key.quick_save", "key.quick_save = f5"},
        {"this line has no equals sign", "not a key = value line", "this line has no equals sign"},
        {"key.options = code 304", "key.options", "key.options = escape"}, // left Shift alone
        {"key.options = none", "key.options", "key.options = escape"},
        {"key.move = code 306", "key.move", "key.move = m"}, // left Ctrl alone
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
        EXPECT_NE(written.find(std::string(c.written) + "\n"), std::string::npos) << written;
        if (std::string(c.setting) != "not a key = value line") {
            EXPECT_EQ(written.find(std::string(c.line) + "\n"), std::string::npos)
                << "a bad known value is not kept: " << c.line;
        }
        EXPECT_FALSE(s.leaveFileAsIs) << c.line;
    }
}

// Of two actions on one key only the binding that came later yields: a line to a default the file left
// alone, a later line to an earlier one. It takes its default when that is free, else no key; Options
// always gets Escape back. Every other binding keeps the player's value, and the file is left as it is.
TEST(SettingsFile, AKeyClashDropsOnlyTheBindingThatCameLater) {
    struct Case {
        const char* text;
        const char* yielded;  // the message names this line
        const char* expected; // the bindings that must hold afterwards, as the file would write them
    } cases[] = {
        {"key.pan_left = a\nkey.pan_down = s\nkey.quick_save = f6\n", "line 2: key.pan_down = s is stop's",
         "key.pan_left = a\nkey.pan_right = right\nkey.pan_up = up\nkey.pan_down = down\n"},
        {"key.quick_save = f6\nkey.move = f6\n", "line 2: key.move = f6 is quick_save's",
         "key.move = m\nkey.stop = s\nkey.patrol = p\nkey.quick_save = f6\n"},
        // Move's own M is Pan down's now: Move is left without a key rather than undo a line that works.
        {"key.pan_down = m\nkey.move = s\n", "line 2: key.move = s is stop's key too; move has no key",
         "key.move = none\nkey.stop = s\n"},
        {"key.pan_down = f6\nkey.move = f7\nkey.patrol = f7\nkey.quick_save = m\n",
         "line 3: key.patrol = f7 is move's", "key.patrol = p\nkey.quick_save = m\n"},
        {"key.stop = f5\nkey.quick_save = f6\nkey.quick_load = f6\n", "line 3: key.quick_load = f6",
         "key.stop = f5\nkey.patrol = p\nkey.quick_save = f6\nkey.quick_load = f9\n"},
        {"key.quick_load = m\nkey.move = f9\nkey.stop = f9\n", "line 3: key.stop = f9 is move's",
         "key.move = f9\nkey.stop = s\n"},
        // Options takes Escape back from the line that holds it, which then yields in turn.
        {"key.move = escape\nkey.options = move\n", "line 1: key.move = escape is options's",
         "key.move = m\n"},
        {"key.quick_save = f6\nkey.options = f6\nkey.move = escape\n", "line 2: key.options = f6 is quick_save's",
         "key.move = m\nkey.stop = s\nkey.patrol = p\nkey.quick_save = f6\nkey.quick_load = f9\n"
         "key.options = escape\n"},
        {"key.options = f6\nkey.quick_save = escape\nkey.move = f6\n", "line 3: key.move = f6 is options's",
         "key.quick_save = escape\nkey.quick_load = f9\nkey.options = f6\n"},
        {"key.move = escape\nkey.options = code 304\n", "line 1: key.move = escape is options's",
         "key.move = m\nkey.stop = s\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        StoredSettings s = parseSettings(std::string(c.text) + "hide_fog = on\n", messages);
        std::string all;
        for (const std::string& m : messages) all += m + "\n";
        EXPECT_NE(all.find(c.yielded), std::string::npos) << c.text << "said:\n" << all;
        const std::string written = serialiseSettings(s);
        EXPECT_NE(written.find(c.expected), std::string::npos) << c.text << "gave:\n" << written;
        EXPECT_EQ(s.graphics.hideFog, -1) << c.text;
        EXPECT_TRUE(s.leaveFileAsIs) << c.text;
        for (int a = 0; a < keyActionCount; a++) {
            if (s.keys.of[a].key == 0) continue;
            EXPECT_EQ(actionOfKey(s.keys, s.keys.of[a]), a) << c.text << keyActionName((KeyAction)a);
        }
        EXPECT_NE(s.keys.of[OpenOptions].key, 0) << c.text;
    }

    // Swapped through the file as the menu would swap them: no clash, and a file to write.
    std::vector<std::string> messages;
    StoredSettings s = parseSettings("key.quick_save = f9\nkey.quick_load = f5\n", messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(s.keys.of[QuickSave].key, SDLK_F9);
    EXPECT_FALSE(s.leaveFileAsIs);
}

// What the game cannot read is kept as it was typed, in its place among the other kept lines, and a
// second round trip changes nothing; a byte-order mark is skipped, a NUL byte does not cut the message.
TEST(SettingsFile, LinesItCannotReadAreKeptInTheirOrder) {
    using namespace std::string_literals; // the text holds a NUL byte
    const std::string text = "\xEF\xBB\xBFhide_fog = on\n# mine\nnot a setting\nfuture = 7\n"
                             "mute = o\x00n\n\xEF\xBB\xBF\xEF\xBB\xBFsmooth_terrain = off\nalso \x01 odd\n"s;
    std::vector<std::string> messages;
    StoredSettings s = parseSettings(text, messages);
    EXPECT_EQ(s.graphics.hideFog, -1) << "a byte-order mark hid the first line";
    EXPECT_EQ(s.graphics.smoothTerrain, 0) << "a byte-order mark hid a later line";
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].find("line 3: \"not a setting\""), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("mute = o\\x00n is not on or off"), std::string::npos) << messages[1];
    EXPECT_NE(messages[2].find("line 7: \"also \\x01 odd\""), std::string::npos) << messages[2];
    const std::string written = serialiseSettings(s);
    EXPECT_NE(written.find("# mine\nnot a setting\nfuture = 7\nalso \x01 odd\n"), std::string::npos)
        << written;
    EXPECT_EQ(written.find("\xEF\xBB\xBF"), std::string::npos);
    std::vector<std::string> again;
    EXPECT_EQ(serialiseSettings(parseSettings(written, again)), written);
}

// A million bad lines give twenty messages and a count of the rest, not a million lines on stderr.
TEST(SettingsFile, SaysAtMostTwentyMessagesAndCountsTheRest) {
    std::string text;
    for (int i = 0; i < 100000; i++) text += "hide_fog = maybe\n";
    std::vector<std::string> messages;
    parseSettings(text, messages);
    ASSERT_EQ(messages.size(), maxSettingsMessages + 1);
    EXPECT_EQ(maxSettingsMessages, 20u);
    EXPECT_EQ(messages.back(), "... and 99980 more");
    EXPECT_NE(messages[19].find("line 20: "), std::string::npos) << messages[19];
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
    EXPECT_NE(messages[0].find("the file as it is"), std::string::npos) << messages[0];
    EXPECT_TRUE(loadSettingsFile(path, messages).leaveFileAsIs) << "an unread file is never written over";

    EXPECT_FALSE(saveSettingsFile(path + "/inside_a_file/settings.ini", s, message));
    EXPECT_EQ(message.rfind("cannot save the settings: ", 0), 0u) << message;
    EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

} // namespace
