// app/menu_loop.h — showing a menu: the modal loop that draws the widget and feeds it the inputs.
#pragma once

#include <cstdint>

#include "ui/menu.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// menuApplyInput with the menu's sounds: a tick when the double frame or the pointed item moves to
// another item, a choice sound when an item is chosen or stepped.
MenuOutcome menuApplyInputHeard(MenuState& menu, const InputEvent& in);

// One menu screen as shown: the widget, then the colour inversion when the settings ask for it.
void drawMenuScreen(const Game& game, const MenuList& list, const MenuLayout& layout, int32_t current,
                    int32_t hovered);

// A picture of `menu` (its list, framed and hovered items) when `due` and the window can take it, then the
// frame report; after the first picture of start-up the game's frame is drawn out of sight once. Returns
// whether a picture is still due. For loops of their own that show a menu among other work.
bool showMenuIfDue(Game& game, const MenuState& menu, bool due);

// Shows the list until an item is chosen (returns 1..n) or quitRequested is set (returns -1, also when
// it was set on entry). current is the item framed twice at first. The queue is read every 10 ms; the
// menu is drawn on entry and again only for a new window, an expose or focus change, or a changed
// choice or hover. The first picture after start-up is followed by the game's frame drawn out of sight.
int32_t runMenu(Game& game, const MenuList& list, int32_t current);

// runMenu for a list with stepped items: the whole outcome, Choose, Lower or Raise with its item;
// {None, -1} when quitRequested is set.
MenuOutcome runMenuForOutcome(Game& game, const MenuList& list, int32_t current);

// Shows the list with `current` framed, choosing nothing, until the start world is made or
// quitRequested is set; closes, resizes and exposes are handled as in runMenu.
void holdMenuUntilWorldMade(Game& game, const MenuList& list, int32_t current);
