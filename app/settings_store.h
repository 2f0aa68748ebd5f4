// app/settings_store.h — the settings that last: read from settings.ini before the first window, written
// back whenever the player changes one.
#pragma once

#include "app/settings.h"
#include "saves/settings_file.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The file's record of the game's settings; the kept lines of unknown keys are the ones read last.
// In full screen the window size stays the one last written, so leaving full screen finds it again.
StoredSettings storedSettingsOf(const Settings& settings, const StoredSettings& written);

// The game's settings with the file's graphics, window size, keys and sound in place.
void applyStoredSettings(Settings& settings, const StoredSettings& stored);

// Finds settings.ini from the environment and reads it into game.settings; every message goes to stderr
// on a line of its own, and one of them to the menus. No file leaves the start settings as they are.
// Call before the first window.
void readSettingsAtStart(Game& game);

// Writes the settings file when the settings differ from what it holds, unless it is to be left as it
// is this run. A failure is said once on stderr (and again only when the reason changes) and in the next
// menu; the game goes on with its settings in memory.
void keepSettings(Game& game);
