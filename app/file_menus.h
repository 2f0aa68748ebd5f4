// app/file_menus.h — the menus that read and write the game's files: "Load" in the main menu and "Key
// Mapping" in the options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "saves/key_bindings.h"
#include "saves/save_slots.h"
#include "ui/menu.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The Load list: title "Load" with the message under it ("No saved games yet" when there is neither a
// save nor a message), a line per save with its date and game time, newest first, then "Replays" when
// asked for and "Back", all at the size of the main menu's items.
MenuList loadMenuList(const std::vector<SaveListing>& saves, const std::string& message,
                      bool withReplays = true);

// Shows the saves until one is read and checked (true: it waits in game.files.chosenSave for the set-up)
// or "Back" or the program's end (false). A refused file is named under the title and on stderr and left
// as it is. Replays are offered from the main menu only: one plays from its own start, not in a game.
bool runLoadMenu(Game& game, bool withReplays = true);

// The first Key Mapping page: the camera's twelve actions each with its key, "More Keys", "Reset to
// defaults", "Back"; the second: the other actions and "Back". `waiting` (an action, or keyActionCount
// for none) shows "press a key" in place of that action's key.
MenuList keyMappingList(const KeyBindings& keys, int32_t page, int32_t waiting);

// The Key Mapping pages until "Back" or quitRequested. Choosing an action waits for the next key (not a
// modifier alone; the modifiers held with it are part of the binding) and binds it, swapping with the
// action that had it; Escape or a mouse button gives up the wait and changes nothing. Every change is
// written to the settings file.
void runKeyMappingMenu(Game& game);
