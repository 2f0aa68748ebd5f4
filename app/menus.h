// app/menus.h — the program's menus: the main menu before any game, and the options with their graphics.
#pragma once

#include <cstdint>

#include "app/settings.h"
#include "saves/save_slots.h"
#include "ui/menu.h"

struct Game;
struct NetRequest;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The lists as they stand now: the graphics labels name each setting's state.
MenuList mainMenuList();
MenuList optionsMenuList();
MenuList graphicsMenuList(const Settings& settings);

// The list with the last save, load or settings trouble (game.files.menuMessage) as its note.
MenuList withTrouble(const Game& game, MenuList list);

// Carries out graphics item 1..5: flips its setting and does what the change needs (a new window, a
// rebuilt world mesh when a game exists).
void applyGraphicsChoice(Game& game, int32_t item);

// Runs the main menu until "New", a mission chosen in "Campaign" (game.campaign.playing), a save chosen in
// "Load" or a lobby to host or join in "Multiplayer" (returns true; `request` says which lobby) or until the
// program is to end ("Quit", a closed window, "Quit" in the options): returns false.
bool chooseFromMainMenu(Game& game, NetRequest& request);

// The question before a quick load: "Load the quick save of DATE, game time T?", with Load (Return)
// and Keep playing (Escape). The date and time are those of quickSave's header.
MenuList quickLoadQuestion(const SaveListing& quickSave);

// Asks the question in a menu while time stands still: true for Load, or when there is no quick save
// to name (so that the load says why it cannot); false for Escape, Keep playing or a closed window.
bool confirmQuickLoad(Game& game);

// The options menu and its graphics sub-menu, until "Back" or until quitRequested is set.
void runOptionsMenu(Game& game);
