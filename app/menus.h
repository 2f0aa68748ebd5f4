// app/menus.h — the program's menus: the main menu before any game, and the options with their graphics.
#pragma once

#include <cstdint>
#include <string>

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

// Layout: "HUD Scale 1x" (1.5x, 2x), "Minimap Bottom Left" (or another corner), "Back"; the first two
// are stepped with Left and Right.
MenuList layoutMenuList(const Settings& settings);

// Layout item 1 or 2 one step down (direction -1, Left) or up (+1, Right, or a choice when `chosen`):
// the scale between 1x and 2x, held at the ends except that a choice goes round from 2x to 1x; the
// corner round the four (bottom right, bottom left, top right, top left). A value a file could not give
// steps from the default. Other items change nothing.
void stepLayoutSetting(Settings& settings, int32_t item, int32_t direction, bool chosen);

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

// The menu Escape opens in the game: Resume (also Escape), Save (the "saved" slot, which Load lists),
// Load, Options, Main Menu (asks first when the game has progress no save holds) and Quit (asks).
MenuList gameMenuList();

// The questions before leaving a game for the main menu and before quitting it: the first item (Return)
// goes, Escape or the second item stays.
MenuList leaveGameQuestion();
MenuList quitGameQuestion();

// "Multiplayer is coming in a later version": the one line an entry that is not there yet shows.
std::string comingNote(const std::string& entry);

// Whether ticks have run since the game was last saved or loaded.
bool unsavedProgress(const Game& game);

// Shows the game menu until the player goes back to the game, leaves it (game.run.leaveGame) or quits
// (quitRequested). True when a save was loaded, which set the clock; false when the caller is to resume
// it.
bool runGameMenu(Game& game);
