// ui/menu.cpp — layout, drawing and the input handling of a text menu.
#include "ui/menu.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "render/projection.h"
#include "render/text.h"

// ---------------------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------------------

namespace {

// Nearest integer, halves to even (the default rounding mode).
int32_t roundEven(double value) { return (int32_t)std::nearbyint(value); }

// One byte is one character cell. The signed result keeps the layout arithmetic from wrapping when
// a text is wider than the window.
int32_t length(const std::string& text) { return (int32_t)text.size(); }

// Left edge of a centred string of len characters: the frame's corner sits one cell further left.
int32_t centredX(int32_t width, int32_t len, int32_t s) {
    // The frame adds a cell on each side of the text. With width 640, len 10 and s 2 this gives
    // (640 - 200) / 2 - 20 = 200, and the 12 cells of 20 pixels end at 440, as far from the right
    // edge. A text too wide for the window gives a negative result.
    return roundEven((width - len * 10.0 * s) / 2 - 10 * s);
}

constexpr int32_t noteLineStep = 12; // the note's line pitch, in units of its scale: 2 between lines

} // namespace

// Each pass skips leading spaces, picks a cut and continues from it. With 4 columns "a/bcd ef"
// becomes "a/", "bcd" and "ef". Columns below 1 count as 1, so every pass takes at least one
// character and the loop ends.
std::vector<std::string> wrapText(const std::string& text, int32_t columns) {
    std::vector<std::string> lines;
    const size_t width = (size_t)std::max(columns, 1);
    size_t at = 0;
    for (;;) {
        while (at < text.size() && text[at] == ' ') at++;
        // The only way out: an empty or all-space text gives no lines, and trailing spaces never
        // make an empty one.
        if (at == text.size()) return lines;
        // The longest line that ends before a space or after a slash; text[at + width] exists then.
        size_t cut = text.size();
        if (cut - at > width) {
            cut = at + width;
            while (cut > at && text[cut] != ' ' && text[cut - 1] != '/') cut--;
            // The search went back to the start without finding a break, so the word is split at
            // full width; a cut left at the start would loop forever.
            if (cut == at) cut = at + width;
        }
        // text[at] is not a space here, so the search stops there at the latest and the line is
        // never empty.
        const size_t end = text.find_last_not_of(' ', cut - 1) + 1; // the spaces before a cut go too
        lines.push_back(text.substr(at, end - at));
        at = cut;
    }
}

// Works out the scale first, then the block's height, then every origin from the two. The list
// must hold at least its title, since entries[0] is read unconditionally.
MenuLayout layOutMenu(const MenuList& list, int32_t width, int32_t height) {
    MenuLayout layout;
    const int32_t n = (int32_t)list.entries.size() - 1;
    int32_t longest = 0;
    for (const std::string& entry : list.entries) longest = std::max(longest, length(entry));

    // The widest entry, title included, needs its own cells plus two for the frame, and each row
    // is 30 s high. At 640 x 480 with a longest entry of 10 and 5 items, the width allows 640 /
    // 120 = 5 and the height 480 / 180 = 2, so s is 2.
    int32_t s = width / (10 * longest + 20);
    s = std::min(s, height / (30 * (std::max(n, list.minRows) + 1)));
    if (s < 1) s = 1;
    // The note's lines take height from the block: a smaller scale until everything fits, or 1.
    int32_t noteScale = 1, noteHeight = 0;
    // The note is wrapped again on each pass because its scale, and so its column count, follows
    // s. In the 640 x 480 example ten note lines take 120 beside the rows' 360 and just fit; an
    // eleventh brings s down to 1. At 1 the loop stops even if the block is still too high, and
    // the margin below then turns negative.
    for (;; --s) {
        noteScale = std::max(1, s / 2);
        layout.noteLines = wrapText(list.note, width / (10 * noteScale) - 2);
        noteHeight = noteLineStep * noteScale * (int32_t)layout.noteLines.size();
        if (s == 1 || 30 * s * (n + 1) + noteHeight <= height) break;
    }
    const int32_t T = 30 * s * (n + 1) + noteHeight;
    const double below = (height - T) / 2.0; // the margin under the block, also the one over it

    layout.width = width;
    layout.height = height;
    layout.itemCount = n;
    layout.scale = s;
    layout.blockHeight = T;
    layout.titleX = centredX(width, length(list.entries[0]), s);
    layout.titleY = roundEven(below + T);
    layout.noteScale = noteScale;
    for (size_t k = 0; k < layout.noteLines.size(); ++k) {
        layout.noteX.push_back(roundEven((width - length(layout.noteLines[k]) * 10.0 * noteScale) / 2));
        // The first line starts one row under the block's top, below the title. The lines fill
        // exactly noteHeight, so the last one ends where item 1's row begins.
        layout.noteY.push_back(roundEven(below + T - 30.0 * s - (double)k * noteLineStep * noteScale));
    }
    layout.itemX.assign(n + 1, 0);
    layout.itemY.assign(n + 1, 0);
    layout.hoverTop.assign(n + 1, 0);
    for (int32_t i = 1; i <= n; ++i) {
        layout.itemX[i] = centredX(width, length(list.entries[i]), s);
        layout.itemY[i] = roundEven(30.0 * s * (n - i + 1) + below);
        // The same edge as itemY, measured from the window's top instead of its bottom: before
        // rounding the two add up to height. A change to one needs the same change in the other,
        // or the hover boxes drift off the drawn items.
        layout.hoverTop[i] = roundEven(height - below - 30.0 * s * (n + 1 - i));
    }
    return layout;
}

// The list must be the one the layout was made from, since the box widths come from its entries.
// Scanning from the last item down lets the later one win.
int32_t menuItemAt(const MenuLayout& layout, const MenuList& list, uint32_t x, uint32_t y) {
    const int32_t s = layout.scale;
    for (int32_t i = layout.itemCount; i >= 1; --i) {
        const uint32_t left = (uint32_t)layout.itemX[i];
        const uint32_t top = (uint32_t)layout.hoverTop[i];
        const uint32_t right = (uint32_t)(layout.itemX[i] + length(list.entries[i]) * 10 * s + 20 * s);
        const uint32_t bottom = (uint32_t)(layout.hoverTop[i] + 30 * s);
        // All four edges are excluded. An item of 10 characters at x 200 and scale 2 spans 200 to
        // 440 and is hit from 201 to 439; a pointer exactly on the line between two rows hits
        // neither.
        if (x > left && y > top && x < right && y < bottom) return i;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------

std::string framedMenuItem(const std::string& item, bool isCurrent) {
    // Code page 437 box pieces: corners, horizontal edge, vertical edge.
    const char* pieces = isCurrent ? "\xC9\xCD\xBB\xBA\xC8\xBC" : "\xDA\xC4\xBF\xB3\xC0\xD9";
    // The edge is as long as the item, so all three lines come out item.size() + 2 cells wide, the
    // width that centredX and menuItemAt count on.
    const std::string edge(item.size(), pieces[1]);
    std::string text;
    text += pieces[0] + edge + pieces[2] + '\r';
    text += pieces[3] + item + pieces[3] + '\r';
    text += pieces[4] + edge + pieces[5];
    return text;
}

void drawMenu(const MenuList& list, const MenuLayout& layout, int32_t current, int32_t hovered,
              GLuint fontTexture) {
    const int32_t W = layout.width, H = layout.height;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setOrtho2D(W, H);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);

    // Red at the bottom to blue at the top; the quad covers everything, so no clear is needed.
    glBegin(GL_QUADS);
    glColor4ub(255, 64, 64, 255);
    glVertex2i(0, 0);
    glVertex2i(W, 0);
    glColor4ub(64, 64, 255, 255);
    glVertex2i(W, H);
    glVertex2i(0, H);
    glEnd();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    // Filters belong to the bound texture, so they are set after the bind. Nearest sampling keeps
    // enlarged glyphs sharp-edged.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const float cell = 10.0f * layout.scale;
    const Vector3 advance(cell, 0, 0), line(0, cell, 0);
    glColor4ub(0, 255, 0, 255);
    // The title has no frame, but its origin leaves room for one: the leading return and space put
    // it where an item's text sits inside its frame.
    drawText("\r " + list.entries[0], Vector3((float)layout.titleX, (float)layout.titleY, 0), advance, line);
    const float noteCell = 10.0f * layout.noteScale;
    glColor4ub(255, 255, 192, 255);
    for (size_t k = 0; k < layout.noteLines.size(); ++k)
        drawText(layout.noteLines[k], Vector3((float)layout.noteX[k], (float)layout.noteY[k], 0),
                 Vector3(noteCell, 0, 0), Vector3(0, noteCell, 0));
    for (int32_t i = 1; i <= layout.itemCount; ++i) {
        // Colour shows the pointer's item and the frame style the keyboard's, so both can be seen
        // at once, even on the same item.
        if (i == hovered)
            glColor4ub(255, 255, 0, 255);
        else
            glColor4ub(255, 255, 255, 255);
        drawText(framedMenuItem(list.entries[i], i == current),
                 Vector3((float)layout.itemX[i], (float)layout.itemY[i], 0), advance, line);
    }
    glDisable(GL_TEXTURE_2D);
}

// ---------------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------------

MenuState openMenu(const MenuList& list, int32_t current, int32_t width, int32_t height, uint32_t x, uint32_t y) {
    // Only the list's address is kept, so the list must outlive the state. heldKeys starts empty;
    // keys already down have to be added by the caller before the first input.
    MenuState menu{&list, layOutMenu(list, width, height), current, 0, {}};
    menu.hovered = menuItemAt(menu.layout, list, x, y);
    return menu;
}

void relayOutMenu(MenuState& menu, int32_t width, int32_t height) {
    menu.layout = layOutMenu(*menu.list, width, height);
}

// Item 0 means nothing to choose, as when a button goes down with no item hovered.
static MenuOutcome chosen(int32_t item) { return {item > 0 ? MenuAction::Choose : MenuAction::None, item}; }

static MenuOutcome applyMenuKey(MenuState& menu, const InputEvent& in) {
    const int32_t n = menu.layout.itemCount;
    switch (in.key) {
    case SDLK_RETURN:
        if (in.modifiers & altMask) break; // Alt+Return switches the window mode, whoever shows the menu
        return chosen(menu.current);
    case SDLK_SPACE:
        return chosen(menu.current);
    case SDLK_ESCAPE: // not under Shift, Ctrl, Alt or the like; a lock key on does not stop it
        if (!noModifierHeld(in.modifiers)) break;
        // Takes precedence over escapeChooses and leaves the current item as it was. An escapeItem
        // beyond the list is ignored, and Escape then moves to the last item.
        if (menu.list->escapeItem > 0 && menu.list->escapeItem <= n) return chosen(menu.list->escapeItem);
        menu.current = n;
        if (menu.list->escapeChooses) return chosen(n);
        break;
    case SDLK_LEFT:
    case SDLK_RIGHT:
        // The range check comes before the shift below, because shifting a 32-bit value by 32 or
        // more is undefined. Items past 31 therefore cannot be stepped. With steppedItems 0x6,
        // items 1 and 2 react to Left and Right.
        if (!noModifierHeld(in.modifiers) || menu.current < 1 || menu.current > 31) break;
        if (!(menu.list->steppedItems >> menu.current & 1u)) break;
        return {in.key == SDLK_LEFT ? MenuAction::Lower : MenuAction::Raise, menu.current};
    case SDLK_UP:
        menu.current = menuItemAbove(menu.current, n);
        break;
    case SDLK_DOWN:
        menu.current = menuItemBelow(menu.current, n);
        break;
    default:
        break;
    }
    return {MenuAction::None, 0};
}

// Updates the state and reports at most one request; acting on it is left to the caller, and even
// a choice does not close the menu here.
MenuOutcome menuApplyInput(MenuState& menu, const InputEvent& in) {
    std::vector<int32_t>& held = menu.heldKeys;
    const auto heldKey = std::find(held.begin(), held.end(), in.key);
    switch (in.kind) {
    case InputKind::KeyDown:
        // Presses are not added to the list, so a repeated KeyDown for a key first pressed in this
        // menu acts each time.
        if (heldKey != held.end()) break;
        return applyMenuKey(menu, in);
    case InputKind::KeyUp:
        if (heldKey != held.end()) held.erase(heldKey);
        break;
    case InputKind::Motion:
        menu.hovered = menuItemAt(menu.layout, *menu.list, in.x, in.y);
        break;
    case InputKind::ButtonDown: // the item of the last motion, not of the click's own position
        // Leaves out 4 and 5, so turning the wheel over an item does not choose it.
        if (in.button >= 1 && in.button <= 3) return chosen(menu.hovered);
        break;
    default:
        break;
    }
    return {MenuAction::None, 0};
}

void keepKeysStillHeld(MenuState& menu, const std::vector<int32_t>& down) {
    std::vector<int32_t>& held = menu.heldKeys;
    // This only removes keys. One whose release was missed would otherwise stay listed, and its
    // next real press would be ignored.
    held.erase(std::remove_if(held.begin(), held.end(),
                              [&](int32_t key) { return std::find(down.begin(), down.end(), key) == down.end(); }),
               held.end());
}
