// saves/settings_file.h — the settings that last from one run to the next, as lines of `key = value`.
//
// A missing file gives the defaults, which are the game's own start-up values. A value that cannot be
// read falls back to its default with a one-line message; keys the game does not know are kept and
// written back, so a newer or older version's settings survive a round trip through this one.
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
constexpr size_t maxSettingsBytes = 1 << 20; // a larger file is not read: defaults and a message

struct StoredSettings {
    GraphicsSettings graphics;
    int32_t windowWidth;  // pixels, minWindowSide..maxWindowSide
    int32_t windowHeight; // pixels
    KeyBindings keys;
    SoundSettings sound;
    std::vector<std::string> keptLines; // lines of unknown keys and comments, as read, written back last
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Fastest FPS, smooth terrain, fog shown, windowed, pretty; 800 x 600; the default keys; volumes 80 and
// 60, not muted.
StoredSettings defaultSettings();

// Reads the text line by line: `key = value`, blank lines and `#` or `;` comments. Known keys with bad
// values, malformed lines and key bindings that would leave two actions on one key each add a message
// naming the line. Never fails: what cannot be read is its default.
StoredSettings parseSettings(const std::string& text, std::vector<std::string>& messages);

// The file's text: every known key in a fixed order, then the kept lines.
std::string serialiseSettings(const StoredSettings& settings);

// Reads the file at path: no file gives the defaults and no message; a file that cannot be read gives
// the defaults and a message.
StoredSettings loadSettingsFile(const std::string& path, std::vector<std::string>& messages);

// Creates the folder if needed and writes the file atomically. False with a message starting "cannot
// save the settings".
bool saveSettingsFile(const std::string& path, const StoredSettings& settings, std::string& message);
