// app/menus.h — the program's menus: the main menu before any game, and the options with their graphics.
#pragma once

#include <cstdint>

#include "app/menu.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

extern MenuList mainMenuList; // built by the first runMainMenu, kept until releaseMainMenu

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The options and graphics lists as they stand now: the graphics labels name each setting's state.
MenuList optionsMenuList();
MenuList graphicsMenuList();

// Carries out graphics item 1..5: flips its setting and does what the change needs (a new window, a
// rebuilt world mesh when a game exists).
void applyGraphicsChoice(int32_t item);

// Runs the main menu until "New" (returns true) or until the program is to end ("Quit", a closed window,
// "Quit" in the options): returns false.
bool chooseFromMainMenu();

// chooseFromMainMenu, ending the program with SDL_Quit and status 0 unless "New" was chosen.
void runMainMenu();

// The options menu and its graphics sub-menu, until "Back" or until quitRequested is set.
void runOptionsMenu();

// Frees the main menu list.
void releaseMainMenu();
