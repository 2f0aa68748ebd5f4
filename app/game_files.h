// app/game_files.h — what the running game knows of its files: where the settings and the saves live,
// what the settings file holds now, the world a save must fit, the save being written on a helper
// thread, and the last trouble to tell the player.
#pragma once

#include <cstdint>
#include <future>
#include <string>

#include "saves/save_file.h"
#include "saves/settings_file.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct GameFiles {
    std::string settingsPath;              // settings.ini; empty when the environment names no folder for it
    StoredSettings written;                // what the settings file holds (the defaults before any file)
    std::string savesFolder;               // the saves folder; empty when the environment names none
    std::string savesFolderMessage;        // why there is no saves folder, when there is none
    int claimedFolder;                     // the data folder's lock, held until the process ends; -1: none
    WorldIdentity world;                   // the true world a save must fit; valid when worldKnown
    int32_t worldKnown;                    // truth value: world holds the running world's checksum
    int32_t nextAutosaveMs;                // game time of the next autosave
    std::future<std::string> pendingWrite; // a save being written: its message when it ends, "" for success
    std::string menuMessage;         // the last save or load trouble, shown in the next menu; "" for none
    std::string notice;              // "Game saved" or "Game loaded", shown under the heads-up text
    int32_t noticeAtMs;              // view time the notice was given (noticeShowing)
    std::string lastSaidMessage;     // the save trouble said last on stderr, so that each is said once
    std::string lastSettingsMessage; // the same for the settings file
    SavedGame chosenSave;            // the save the Load menu read, until the game starts from it
    int32_t startFromChosenSave; // truth value: the next set-up continues chosenSave instead of a new game
    int32_t savedTick;           // sim.tick of the last save written or loaded; 0 for a new game
};
