// saves/save_slots.cpp — the save files in their folder.
#include "saves/save_slots.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "saves/file_store.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

const char* const autosaveName = "autosave";
const char* const quicksaveName = "quicksave";
const char* const menuSaveName = "saved";
// Index 0 has the same text as autosaveName; the names from index 1 on are the places
// writeEncodedSave hands over for the older copies, so the order matters.
const char* const autosaveGenerationNames[autosaveGenerations] = {"autosave", "autosave.1", "autosave.2"};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

std::string savePath(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".save";
}

bool writeEncodedSave(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes,
                      std::string& message) {
    std::vector<std::string> older;
    // Compared by text, not by pointer. For any other name the list stays empty, so no older
    // generation is named for it.
    if (name == autosaveName)
        for (int32_t i = 1; i < autosaveGenerations; i++)
            older.push_back(savePath(folder, autosaveGenerationNames[i]));
    std::string why;
    // The && stops at the first failure: nothing is written when the folder cannot be made, and
    // why holds the reason from the step that failed.
    bool ok = makeFolders(folder, why) &&
              writeFileKeepingGenerations(savePath(folder, name), older, bytes.data(), bytes.size(), why);
    if (!ok) message = "cannot save " + name + ": " + why;
    return ok;
}

bool writeSaveFile(const std::string& folder, const std::string& name, const SavedState& state,
                   const uint8_t* knownCells, const uint8_t* visitCells, std::string& message) {
    std::vector<uint8_t> bytes;
    std::string why;
    // Encoding comes before any disk work, so a state that cannot be stored leaves the folder and
    // its files untouched.
    if (!encodeSave(state, knownCells, visitCells, bytes, why)) {
        message = "cannot save " + name + ": " + why;
        return false;
    }
    // The message passes through unchanged, since writeEncodedSave puts its own "cannot save"
    // prefix on it.
    return writeEncodedSave(folder, name, bytes, message);
}

bool readSaveFile(const std::string& folder, const std::string& name, const WorldIdentity* expected,
                  SavedGame& game, std::string& message) {
    std::string path = savePath(folder, name), why;
    std::vector<uint8_t> bytes;
    uint64_t fileBytes = 0, announced = 0;
    bool missing = false;
    // The header bounds the read: a forged or foreign file costs no more memory than its header claims.
    bool ok = readFilePrefix(path, saveHeaderBytes, bytes, fileBytes, missing, why) &&
              decodeSaveLength(bytes.data(), bytes.size(), announced, why);
    // Both sizes must match before the whole file is read. With 1000 bytes announced, a file of
    // 900 is reported as "900 of 1000 bytes" and one of 1010 as 10 too many; the unsigned
    // subtraction runs only when the file is the longer.
    if (ok && fileBytes != announced) {
        why = fileBytes < announced
                  ? "the save is cut short (" + std::to_string(fileBytes) + " of " +
                        std::to_string(announced) + " bytes)"
                  : "the save has " + std::to_string(fileBytes - announced) + " bytes too many";
        ok = false;
    }
    // The buffer that held the header is used again for the whole file, with the announced size as
    // the limit.
    ok = ok && readFileBounded(path, (size_t)announced, bytes, missing, why) &&
         decodeSave(bytes.data(), bytes.size(), expected, game, why);
    if (!ok) message = "cannot load " + name + ": " + why;
    // Moved only after decodeSave has read the buffer and succeeded, so a failed load leaves the
    // caller's game as it was.
    if (ok) game.fileBytes = std::move(bytes);
    return ok;
}

std::vector<SaveListing> listSaves(const std::string& folder) {
    std::vector<SaveListing> list;
    // Only these five names are looked up; another file in the folder is not listed, and a new
    // slot or generation has to be added here.
    for (const char* name : {autosaveGenerationNames[0], autosaveGenerationNames[1],
                             autosaveGenerationNames[2], quicksaveName, menuSaveName}) {
        SaveListing entry{name, savePath(folder, name), {0, 0}, ""};
        std::vector<uint8_t> bytes;
        uint64_t fileBytes = 0;
        std::string why;
        bool missing = false;
        if (!readFilePrefix(entry.path, saveHeaderBytes, bytes, fileBytes, missing, why)) {
            // An absent slot is normal and gets no entry, while a file that exists but cannot be
            // read is shown with its reason.
            if (missing) continue;
            entry.message = why;
        } else if (!decodeSaveSummary(bytes.data(), bytes.size(), entry.summary, why)) {
            entry.message = why;
        }
        list.push_back(entry);
    }
    // Readable saves come first, then the later date; being stable, the sort keeps saves of the
    // same second in the order of the names above.
    std::stable_sort(list.begin(), list.end(), [](const SaveListing& a, const SaveListing& b) {
        if (a.message.empty() != b.message.empty()) return a.message.empty();
        return a.summary.savedAtSeconds > b.summary.savedAtSeconds;
    });
    return list;
}

std::string saveDateText(int64_t savedAtSeconds) {
    std::time_t t = (std::time_t)savedAtSeconds;
    std::tm local{};
    char text[32];
    // The fallback covers a date localtime_r cannot convert and a text that does not fit, after
    // which the buffer's contents must not be used.
    if (!localtime_r(&t, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0)
        return "unknown date";
    return text;
}

std::string gameTimeText(int32_t gameTimeMs) {
    // Counted on across the wrap, as the clock counts: a negative time is 2^31 ms or more of play.
    const uint32_t seconds = (uint32_t)gameTimeMs / 1000;
    char text[24];
    // 3723000 ms is 3723 s, giving "1:02:03"; 123000 ms gives "2:03". The first value after the
    // wrap, -2^31, reads as 2147483 s and gives "596:31:23".
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}
