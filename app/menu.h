// app/menu.h — the full-window text menu: a title over a column of framed items, run as a modal loop.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct MenuList {
    std::vector<std::string> entries; // 0 the title, 1..n the items (n >= 1); byte values are glyph codes
};

// Where one menu stands in a window of width x height; recomputed on every resize.
struct MenuLayout {
    int32_t width, height;      // window pixels the layout was made for
    int32_t itemCount;          // n
    int32_t scale;              // s: character cells 10s square, rows 30s high
    int32_t blockHeight;        // T = 30s(n + 1), title and items
    int32_t titleX, titleY;     // title origin, GL pixels from the bottom-left
    std::vector<int32_t> itemX; // item i's origin at [i], GL pixels; [0] unused
    std::vector<int32_t> itemY;
    std::vector<int32_t> hoverTop; // item i's row top at [i], window pixels from the top-left
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Scale and origins of every string. Halves round to even, as the hover test's row tops do.
MenuLayout layOutMenu(const MenuList& list, int32_t width, int32_t height);

// The item under the pointer (window pixels from the top-left), 0 for none; the last item wins where
// boxes overlap. The comparisons are unsigned, so a box whose left edge lies off the window's left side
// is never hovered.
int32_t menuItemAt(const MenuLayout& layout, const MenuList& list, uint32_t x, uint32_t y);

// The keyboard choice one up or one down, wrapping around the n items.
inline int32_t menuItemAbove(int32_t current, int32_t n) { return ((current + n - 2) % n) + 1; }
inline int32_t menuItemBelow(int32_t current, int32_t n) { return (current % n) + 1; }

// The text of item i as drawn: the item inside a double frame when it is the keyboard choice, else a
// single one, over three lines.
std::string framedMenuItem(const std::string& item, bool isCurrent);

// Draws one menu screen (gradient, title, items, inversion) without swapping.
void drawMenu(const MenuList& list, const MenuLayout& layout, int32_t current, int32_t hovered);

// Shows the list until an item is chosen (returns 1..n) or quitRequested is set (returns -1, also when
// it was set on entry). current is the item framed twice at first. Sleeps 30 ms after every swap.
int32_t runMenu(const MenuList& list, int32_t current);
