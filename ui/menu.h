// ui/menu.h — the full-window text menu widget: a title over a column of framed items, its layout, its
// drawing and what an input does to it. It knows nothing of who shows it; the shell runs its loop.
#pragma once

#include <GL/gl.h>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/input_event.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct MenuList {
    std::vector<std::string> entries; // 0 the title, 1..n the items (n >= 1); byte values are glyph codes
    std::string note = "";            // a trouble to tell, wrapped under the title; "" for none
    int32_t escapeChooses = 0;        // truth value: Escape chooses the last item at once (a question's "no")
    int32_t escapeItem = 0;    // 1..n: the item Escape chooses at once (the game menu's Resume); 0 none
    uint32_t steppedItems = 0; // bit i: item i is a stepped setting, which Left and Right lower and raise
    int32_t minRows = 0;       // the scale is chosen as for at least this many items, so a short list's
                               // items keep the size of a full menu's
};

// Where one menu stands in a window of width x height; recomputed on every resize.
struct MenuLayout {
    int32_t width, height;      // window pixels the layout was made for
    int32_t itemCount;          // n
    int32_t scale;              // s: character cells 10s square, rows 30s high
    int32_t blockHeight;        // T = 30s(n + 1) + the note's lines, title, note and items
    int32_t titleX, titleY;     // title origin, GL pixels from the bottom-left
    int32_t noteScale;          // the note's character cells are 10 noteScale square, its lines 12 apart
    std::vector<std::string> noteLines; // the note cut at spaces and slashes to fit the window's width
    std::vector<int32_t> noteX;         // line k's origin at [k], GL pixels: centred, never off the window
    std::vector<int32_t> noteY;
    std::vector<int32_t> itemX; // item i's origin at [i], GL pixels; [0] unused
    std::vector<int32_t> itemY;
    std::vector<int32_t> hoverTop; // item i's row top at [i], window pixels from the top-left
};

// One showing of a menu: what the widget keeps between inputs.
struct MenuState {
    const MenuList* list;
    MenuLayout layout;
    int32_t current; // the keyboard choice, framed twice
    int32_t hovered; // the item under the pointer after the last motion, 0 for none
    std::vector<int32_t> heldKeys; // SDL keys down when the menu opened: ignored until each is let go
};

// What an input asks of the one who shows the menu.
enum class MenuAction { None, Choose, Lower, Raise };

struct MenuOutcome {
    MenuAction action;
    int32_t item; // for Choose: the chosen item 1..n; for Lower and Raise: the stepped item
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Scale and origins of every string. Halves round to even, as the hover test's row tops do. A note
// takes half the items' scale (at least 1) and as many lines under the title as it needs; the scale
// shrinks until title, note and items fit the height, down to 1.
MenuLayout layOutMenu(const MenuList& list, int32_t width, int32_t height);

// The text cut into lines of at most `columns` characters: after the last space or slash that fits,
// else (a word longer than a line) at the column itself. Spaces at a cut and at the ends are dropped;
// nothing else is.
std::vector<std::string> wrapText(const std::string& text, int32_t columns);

// The item under the pointer (window pixels from the top-left), 0 for none; the last item wins where
// boxes overlap. The comparisons are unsigned, so a box whose left edge lies off the window's left side
// is never hovered.
int32_t menuItemAt(const MenuLayout& layout, const MenuList& list, uint32_t x, uint32_t y);

// The keyboard choice one up or one down among the n items, staying put at the first and the last.
inline int32_t menuItemAbove(int32_t current, int32_t) { return current > 1 ? current - 1 : 1; }
inline int32_t menuItemBelow(int32_t current, int32_t n) { return current < n ? current + 1 : n; }

// The text of item i as drawn: the item inside a double frame when it is the keyboard choice, else a
// single one, over three lines.
std::string framedMenuItem(const std::string& item, bool isCurrent);

// Draws one menu screen (gradient, title, items) over the whole layout's window without swapping, with
// the glyphs of fontTexture. Leaves depth test off, blending on and texturing off.
void drawMenu(const MenuList& list, const MenuLayout& layout, int32_t current, int32_t hovered,
              GLuint fontTexture);

// The layout and hover test for a showing that starts with `current` and the pointer at (x, y).
MenuState openMenu(const MenuList& list, int32_t current, int32_t width, int32_t height, uint32_t x, uint32_t y);

// Lays the menu out again for a window of width x height; the hovered item keeps its value until the
// next motion.
void relayOutMenu(MenuState& menu, int32_t width, int32_t height);

// The input's effect on the menu: Return (without Alt) and Space choose the current item, Escape with no
// modifier moves to the last item, Up and Down move the choice, a motion redoes the hover test, buttons 1
// to 3 choose the hovered item (if any). Other inputs change nothing. A press of a key in heldKeys does
// nothing, its release takes it off the list: a key held as the menu opens chooses nothing by itself.
// In a list with escapeChooses set, that Escape also chooses the last item at once; with escapeItem set,
// it chooses that item instead. Left and Right (no modifier) lower and raise the current item when
// steppedItems names it.
MenuOutcome menuApplyInput(MenuState& menu, const InputEvent& in);

// Keeps in heldKeys only the keys still down in `down` (after a focus change, whose releases went to
// another window).
void keepKeysStillHeld(MenuState& menu, const std::vector<int32_t>& down);
