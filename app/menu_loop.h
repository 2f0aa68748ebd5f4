// app/menu_loop.h — showing a menu: the modal loop that draws the widget and feeds it the inputs.
#pragma once

#include <cstdint>

#include "ui/menu.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// One menu screen as shown: the widget, then the colour inversion when the settings ask for it.
void drawMenuScreen(const Game& game, const MenuList& list, const MenuLayout& layout, int32_t current,
                    int32_t hovered);

// Shows the list until an item is chosen (returns 1..n) or quitRequested is set (returns -1, also when
// it was set on entry). current is the item framed twice at first. Sleeps 30 ms after every swap.
int32_t runMenu(Game& game, const MenuList& list, int32_t current);
