// app/load_menu.cpp — the Load list of the main menu.
#include <SDL.h>

#include "app/file_menus.h"
#include "app/game_state.h"
#include "app/menu_loop.h"
#include "app/replay_playback.h"
#include "app/save_game.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

static std::string saveLabel(const SaveListing& save) {
    const std::string name = save.name == autosaveGenerationNames[0]   ? "Autosave"
                             : save.name == autosaveGenerationNames[1] ? "Older autosave"
                             : save.name == autosaveGenerationNames[2] ? "Oldest autosave"
                             : save.name == quicksaveName              ? "Quick save"
                             : save.name == menuSaveName               ? "Saved game"
                                                                       : save.name;
    if (!save.message.empty()) return name + " (cannot be read)";
    return name + "  " + saveDateText(save.summary.savedAtSeconds) + "  " +
           gameTimeText(save.summary.gameTimeMs);
}

MenuList loadMenuList(const std::vector<SaveListing>& saves, const std::string& message, bool withReplays) {
    MenuList list{{"Load"}, message};
    if (saves.empty() && message.empty()) list.note = "No saved games yet";
    for (const SaveListing& save : saves) list.entries.push_back(saveLabel(save));
    if (withReplays) list.entries.push_back("Replays");
    list.entries.push_back("Back");
    list.minRows = 6; // the main menu's: "Back" alone would be drawn huge
    return list;
}

// The list is read again for every showing, so a refused file's message sits over the saves as they are.
bool runLoadMenu(Game& game, bool withReplays) {
    GameFiles& files = game.files;
    std::string message = files.savesFolder.empty() ? files.savesFolderMessage : "";
    int32_t current = 1;
    for (;;) {
        const std::vector<SaveListing> saves =
            files.savesFolder.empty() ? std::vector<SaveListing>{} : listSaves(files.savesFolder);
        const MenuList list = loadMenuList(saves, message, withReplays);
        current = runMenu(game, list, current);
        if (current == -1) {
            game.run.quitRequested = -1;
            return false;
        }
        if (withReplays && current == (int32_t)saves.size() + 1) { // "Replays"
            if (runReplaysMenu(game)) return true;
            if (game.run.quitRequested) return false;
            continue;
        }
        if (current > (int32_t)saves.size()) return false; // "Back"
        const SaveListing& save = saves[current - 1];
        // A save is checked against the true world, which may still be in the making: the list stays up.
        holdMenuUntilWorldMade(game, list, current);
        if (game.run.quitRequested) return false;
        finishWorldMaking(game.making);
        if (readCheckedSave(game, save.name.c_str(), files.chosenSave, message)) {
            files.startFromChosenSave = -1;
            return true;
        }
        tellSaveTrouble(game, message);
    }
}
