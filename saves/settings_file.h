// saves/settings_file.h — the settings that last from one run to the next, as lines of `key = value`.
//
// A missing file gives the defaults, which are the game's own start-up values. A value that cannot be
// read falls back to its default with a one-line message; keys the game does not know and lines it
// cannot read at all are kept and written back as they were, so a newer or older version's settings,
// and a player's typing error, survive a round trip through this one. A file that cannot be read, or
// whose keys clash, is never written over in that run: a write would lose what the player wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/sound_settings.h"
#include "saves/key_bindings.h"
#include "saves/save_file.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr int32_t minWindowSide = 64;        // pixels, either side
constexpr int32_t maxWindowSide = 16384;     // pixels
constexpr int32_t minFrameCap = 10;          // frames a second a file may cap the game at, at least
constexpr int32_t maxFrameCap = 1000;        // and at most
constexpr size_t maxSettingsBytes = 1 << 20; // a larger file is not read: defaults and a message
constexpr size_t maxSettingsMessages = 20;   // of one reading; the rest are counted in one line more

struct StoredSettings {
    GraphicsSettings graphics;
    int32_t windowWidth;  // pixels, minWindowSide..maxWindowSide
    int32_t windowHeight; // pixels
    int32_t frameCap;     // frames a second at most: 0 the display's rate, -1 unlimited, else
                          // minFrameCap..maxFrameCap
    int32_t edgeScrollWindowed; // truth value: the pointer at a window's edge pans the view
    KeyBindings keys;
    SoundSettings sound;
    int32_t hudScale;      // the heads-up display's scale in percent: 100, 150 or 200
    int32_t minimapCorner; // a MinimapCorner (world/minimap.h): 0 bottom right, 1 bottom left, 2 top
                           // right, 3 top left
    std::vector<std::string> keptLines; // unknown keys, comments, unreadable lines: as read, in order, last
    int32_t leaveFileAsIs; // truth value: the file could not be read, or two of its keys clash; not written
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Fastest FPS, smooth terrain, fog shown, windowed, pretty; 800 x 600; frames capped at the display's
// rate; no edge scrolling in a window; the default keys; volumes 80 and 60, not muted; the heads-up
// display at 1x, the minimap in the bottom left corner.
StoredSettings defaultSettings();

// Reads the text line by line: `key = value`, blank lines and `#` or `;` comments; a byte-order mark
// before a line is skipped. Known keys with bad values, malformed lines, bindings no press can give and
// bindings that would leave two actions on one key each add a message naming the line, at most
// maxSettingsMessages and then one "... and N more". Of two actions on one key, the binding that came
// later yields alone: a line yields to a default the file left alone, a later line to an earlier one; it
// takes its own default when that is free, else no key ("none"), but Options always gets Escape back.
// Such a clash sets leaveFileAsIs. Never fails: what cannot be read is its default.
StoredSettings parseSettings(const std::string& text, std::vector<std::string>& messages);

// The file's text: every known key in a fixed order, then the kept lines.
std::string serialiseSettings(const StoredSettings& settings);

// Reads the file at path: no file gives the defaults and no message; a file that cannot be read gives
// the defaults, leaveFileAsIs and a message saying so. A file left as it is gets a last message that
// says why and that the run's changes are not kept.
StoredSettings loadSettingsFile(const std::string& path, std::vector<std::string>& messages);

extern const char* const settingsSaveTrouble; // "cannot save the settings", how every write failure starts

// Creates the folder if needed and writes the file atomically. False with a message starting "cannot
// save the settings".
bool saveSettingsFile(const std::string& path, const StoredSettings& settings, std::string& message);
