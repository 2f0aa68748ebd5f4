// saves/save_slots.h — the saves on disk: the automatic save and the quick save, each one file in the
// saves folder, written whole or not at all, and the list the Load menu shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "saves/save_file.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

extern const char* const autosaveName;  // "autosave"
extern const char* const quicksaveName; // "quicksave"
extern const char* const menuSaveName;  // "saved": the game menu's Save

// Every autosave keeps the two before it: autosave, autosave.1 (the one before), autosave.2 (the oldest),
// so a quit after a mistaken load never writes over the only copy of the game.
constexpr int32_t autosaveGenerations = 3;
extern const char* const autosaveGenerationNames[autosaveGenerations]; // newest first

struct SaveListing {
    std::string name; // "autosave", "autosave.1", "autosave.2", "quicksave" or "saved"
    std::string path;
    SaveSummary summary; // valid when message is empty
    std::string message; // empty, or why the header cannot be read
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// folder/name.save
std::string savePath(const std::string& folder, const std::string& name);

// Encodes the save and writes it atomically, creating the folder if needed; the autosave's older
// generations move on one place (writeFileKeepingGenerations). The grids are read in place.
// False with a one-line message starting "cannot save <name>: " when it failed; the previous file is
// then as it was.
bool writeSaveFile(const std::string& folder, const std::string& name, const SavedState& state,
                   const uint8_t* knownCells, const uint8_t* visitCells, std::string& message);

// The second half of writeSaveFile, for bytes encodeSave made: creates the folder and writes them
// atomically. Touches no game state, so the main thread may encode (some 6 ms on the start world, the
// grids read in place) and leave this, with its flush to the disk, to a helper thread.
bool writeEncodedSave(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes,
                      std::string& message);

// Reads and checks a save (see decodeSave); on failure the message starts "cannot load <name>" and the
// file is left as it is.
bool readSaveFile(const std::string& folder, const std::string& name, const WorldIdentity* expected,
                  SavedGame& game, std::string& message);

// The saves present in the folder, newest first (by the date in their headers), each read from its header
// only. A save whose header cannot be read is listed last with its message. No folder gives no list.
std::vector<SaveListing> listSaves(const std::string& folder);

// "2026-12-24 15:40" in local time, for the Load list.
std::string saveDateText(int64_t savedAtSeconds);

// "1:02:03" (hours:minutes:seconds) or "2:03" below an hour; a wrapped (negative) time counts on from
// 2^31 ms.
std::string gameTimeText(int32_t gameTimeMs);
