// ui/command_card.cpp — the command buttons' table, tooltips and drawing.
#include "ui/command_card.h"

#include <SDL_keysym.h>

#include <cctype>

#include "render/text.h"
#include "ui/hud_layout.h"

// ---------------------------------------------------------------------------------------------------
// The buttons
// ---------------------------------------------------------------------------------------------------

namespace {

// Attack has nothing to act on yet; its letter is the one the game leaves free for it, shown so that a
// player learns it now.
const CommandButton buttons[commandSlots + 1] = {
    {Command::None, 0, "", "", keyActionCount, 0, 0},
    {Command::Patrol, 248, "Patrol", "walk to a clicked cell and back, again and again", PatrolCommand, 0, -1},
    {Command::Build, 247, "Build", "dig and place blocks", BuildCommand, 0, -1},
    {Command::Attack, 246, "Attack", "nothing to attack yet", keyActionCount, SDLK_a, 0},
    {Command::Stop, 245, "Stop", "halt once the step under way ends", StopCommand, 0, -1},
    {Command::Move, 244, "Move", "click the ground to walk there", MoveCommand, 0, -1},
};

// The build page's icons are drawn by drawBuildIcons; iconTile is unused there.
const CommandButton buildButtons[commandSlots + 1] = {
    {Command::None, 0, "", "", keyActionCount, 0, 0},
    {Command::Back, 0, "Back", "the units' commands", BuildBack, 0, -1},
    {Command::Wood, 0, "Wood", "click a face to place a wood block, drag for rows", WoodCommand, 0, -1},
    {Command::Stone, 0, "Stone", "click a face to place a stone block, drag for rows", StoneCommand, 0, -1},
    {Command::Earth, 0, "Earth", "click a face to place an earth block, drag for rows", EarthCommand, 0, -1},
    {Command::Dig, 0, "Dig", "click or drag over blocks to dig them", DigCommand, 0, -1},
};

// Indexed by slot like the other two tables, with entry 0 as the placeholder for no slot. Slots 1
// to 4 carry Command::None, which makes drawCommandCard skip them and commandTooltip return an
// empty text. The price and time in Train's tooltip are plain text, so they have to be kept in
// step with the game's rules by hand.
const CommandButton campButtons[commandSlots + 1] = {
    {Command::None, 0, "", "", keyActionCount, 0, 0},
    {Command::None, 0, "", "", keyActionCount, 0, 0},
    {Command::None, 0, "", "", keyActionCount, 0, 0},
    {Command::None, 0, "", "", keyActionCount, 0, 0},
    {Command::None, 0, "", "", keyActionCount, 0, 0},
    {Command::Train, 0, "Train", "a worker for 3 stone and 2 wood, in 10 s", TrainCommand, 0, -1},
};

// Any page other than Build or Camp falls through to the units' table. The result may be indexed
// from 0 to commandSlots only; nothing here checks the slot.
const CommandButton* pageButtons(CardPage page) {
    return page == CardPage::Build ? buildButtons : page == CardPage::Camp ? campButtons : buttons;
}

constexpr int32_t glyph = 10; // the tooltip's glyph cell, pixels

// A button whose action is keyActionCount has no entry in the player's bindings, so the test also
// keeps that value from being used as an index. Attack takes this path and answers to plain
// SDLK_a.
KeyBinding bindingOf(const CommandButton& button, const KeyBindings& keys) {
    if (button.action < keyActionCount) return keys.of[button.action];
    return KeyBinding{button.fixedKey, NoModifier};
}

// A square of the card, from the bottom-left corner (x, y) in the pixel projection, one colour.
void fillSquare(float x, float y, float side) {
    // Colour, blending and texturing are left to the caller, so the same helper draws both opaque
    // icon squares and translucent veils.
    glBegin(GL_QUADS);
    glVertex3f(x, y, 0);
    glVertex3f(x + side, y, 0);
    glVertex3f(x + side, y + side, 0);
    glVertex3f(x, y + side, 0);
    glEnd();
}

// Two pixels wide, just inside the square.
void frameSquare(float x, float y, float side) {
    const float w = 2;
    glBegin(GL_QUADS);
    // Each bar is {left, bottom, width, height}: bottom, top, left, right. They overlap at the
    // corners, which doesn't show because the frame is drawn opaque with blending off.
    const float bars[4][4] = {{x, y, side, w}, {x, y + side - w, side, w}, {x, y, w, side}, {x + side - w, y, w, side}};
    for (const auto& b : bars) {
        glVertex3f(b[0], b[1], 0);
        glVertex3f(b[0] + b[2], b[1], 0);
        glVertex3f(b[0] + b[2], b[1] + b[3], 0);
        glVertex3f(b[0], b[1] + b[3], 0);
    }
    glEnd();
}

// Expects the font texture to be bound already; it only switches texturing on for the glyphs and
// off again afterwards.
void drawTooltip(const std::string& text, int32_t width) {
    const float textWidth = (float)(glyph * (int32_t)text.size());
    // The backing is textWidth + 4 wide, so it ends exactly at the window's right edge: 40
    // characters in an 800-pixel window give a left of 396 and a right of 800. A text too long for
    // the window is pinned to the left edge and runs off the right instead.
    float left = (float)width - textWidth - 4;
    if (left < 0) left = 0;
    const float bottom = buttonSize + 4, top = bottom + glyph + 4;
    glEnable(GL_BLEND);
    glColor4ub(0, 0, 0, 176);
    glBegin(GL_QUADS);
    glVertex3f(left, bottom, 0);
    glVertex3f(left + textWidth + 4, bottom, 0);
    glVertex3f(left + textWidth + 4, top, 0);
    glVertex3f(left, top, 0);
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    drawText(text, Vector3(left + 2, top - 2, 0), Vector3((float)glyph, 0, 0), Vector3(0, (float)glyph, 0));
    glDisable(GL_TEXTURE_2D);
}

} // namespace

// Out-of-range slots, including 0 for nothing hovered, get the units' placeholder, so callers need
// no check of their own. The reference points into a constant table and stays valid for the whole
// run.
const CommandButton& commandButton(int32_t slot, CardPage page) {
    return slot >= 1 && slot <= commandSlots ? pageButtons(page)[slot] : buttons[0];
}

// Searches all three pages at once, which works because no command appears on two of them. The
// slot alone doesn't identify the page: Move, Dig and Train all give 5.
int32_t slotOfCommand(Command command) {
    for (int32_t slot = 1; slot <= commandSlots; ++slot)
        if (command != Command::None && (buttons[slot].command == command || buildButtons[slot].command == command ||
                                         campButtons[slot].command == command))
            return slot;
    return 0;
}

// Only the given page is searched, so one key may serve different commands on different pages.
// Slots that aren't available are returned as well (Attack gives 3), so the caller must look at
// the button's available field before acting. If two slots share a binding, the lower one wins.
int32_t commandSlotOfKey(const KeyBindings& keys, int32_t key, int32_t modifiers, CardPage page) {
    for (int32_t slot = 1; slot <= commandSlots; ++slot) {
        const KeyBinding binding = bindingOf(pageButtons(page)[slot], keys);
        if (binding.key == key && binding.modifiers == modifiers) return slot;
    }
    return 0;
}

std::string commandTooltip(int32_t slot, const KeyBindings& keys, CardPage page) {
    const CommandButton& button = commandButton(slot, page);
    if (button.command == Command::None) return "";
    return std::string(button.name) + " (" + keyBindingText(bindingOf(button, keys)) + "): " + button.does;
}

// The build page's buttons over the units' icons: a dark square, a swatch of the material (or a pit
// for Dig, a bar for Back) and in the top-left corner the bound key where it is one character, else the
// button's initial.
// The camp page's one button, a worker's head and shoulders on the dark square, with its initial.
static void drawCampIcon(int32_t width, GLuint fontTexture) {
    // Train's slot is commandSlots, the leftmost square, so the icon covers the units' Move icon
    // there.
    const float x = (float)(width - buttonSize * commandSlots);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(40, 40, 48, 255);
    fillSquare(x, 0, buttonSize);
    glColor4ub(60, 90, 200, 255);
    glRectf(x + 9, 4, x + 23, 14);
    glColor4ub(230, 190, 150, 255);
    glRectf(x + 12, 15, x + 20, 22);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    drawText("T", Vector3(x + 4, buttonSize - 2, 0), Vector3((float)glyph, 0, 0), Vector3(0, (float)glyph, 0));
    glDisable(GL_TEXTURE_2D);
}

// Sits clear of the tooltip: with 32-pixel buttons the tooltip's backing ends at y 50, where this
// bar's backing begins, so both can show together.
void drawTrainingBar(int32_t width, int32_t queued, int32_t most, float done, GLuint fontTexture) {
    if (queued <= 0) return;
    const std::string text = "Queue " + std::to_string(queued) + "/" + std::to_string(most);
    const float barWidth = 100, right = (float)width - 4, bottom = buttonSize + glyph + 10;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glColor4ub(0, 0, 0, 176);
    glRectf(right - barWidth - 2, bottom - 2, right + 2, bottom + 8);
    glDisable(GL_BLEND);
    // Clamped so that a fraction outside 0..1 can't draw the green bar beyond its backing; 0.25
    // fills 25 of the 100 pixels.
    const float f = done < 0 ? 0 : done > 1 ? 1 : done;
    glColor4ub(0, 200, 60, 255);
    glRectf(right - barWidth, bottom, right - barWidth + barWidth * f, bottom + 6);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    // The text ends two pixels left of the bar's backing. "Queue 2/5" is 90 pixels wide, so in an
    // 800-pixel window it starts at 602 and ends at 692, with the backing from 694.
    const float left = right - barWidth - 4 - (float)(glyph * (int32_t)text.size());
    drawText(text, Vector3(left, bottom + 8, 0), Vector3((float)glyph, 0, 0), Vector3(0, (float)glyph, 0));
    glDisable(GL_TEXTURE_2D);
}

static void drawBuildIcons(int32_t width, const KeyBindings& keys, GLuint fontTexture) {
    struct Icon {
        GLubyte r, g, b;
        float inset, height; // of the swatch, pixels from the square's edge and tall
    } icons[commandSlots + 1] = {{0, 0, 0, 0, 0},          // by slot: Back, Wood, Stone, Earth, Dig
                                 {200, 200, 200, 12, 4}, {120, 85, 45, 6, 16}, {130, 130, 135, 6, 16},
                                 {150, 100, 50, 6, 16},  {60, 40, 20, 9, 6}};
    glDisable(GL_TEXTURE_2D);
    // Squares and swatches go first and labels in a second loop, so texturing is switched once
    // rather than for each button.
    for (int32_t k = 1; k <= commandSlots; ++k) {
        const float x = (float)(width - buttonSize * k);
        glColor4ub(40, 40, 48, 255);
        fillSquare(x + 2, 2, buttonSize - 4);
        const Icon& i = icons[k];
        glColor4ub(i.r, i.g, i.b, 255);
        glRectf(x + i.inset, 6, x + buttonSize - i.inset, 6 + i.height);
    }
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    for (int32_t k = 1; k <= commandSlots; ++k) {
        const float x = (float)(width - buttonSize * k);
        std::string label = keyBindingText(bindingOf(buildButtons[k], keys));
        // A longer key name wouldn't fit in the square, so the button's initial stands in for it.
        if (label.size() != 1) label = std::string(1, buildButtons[k].name[0]);
        // The cast to unsigned char matters: toupper is undefined for negative values other than
        // EOF.
        for (char& c : label) c = (char)std::toupper((unsigned char)c);
        drawText(label, Vector3(x + 4, buttonSize - 4, 0),
                 Vector3((float)glyph, 0, 0), Vector3(0, (float)glyph, 0));
    }
    glDisable(GL_TEXTURE_2D);
}

// The card sits on the bottom edge, y 0 in the pixel projection, whatever the window's height.
void drawCommandCard(int32_t width, int32_t hoveredSlot, int32_t armedSlot, const KeyBindings& keys,
                     GLuint fontTexture, CardPage page) {
    // The page's icons must come before the veils, the frame and the tooltip, or they would cover
    // them.
    if (page == CardPage::Build) drawBuildIcons(width, keys, fontTexture);
    if (page == CardPage::Camp) drawCampIcon(width, fontTexture);
    const CommandButton* shown = pageButtons(page);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    for (int32_t k = 1; k <= commandSlots; ++k) {
        const float x = (float)(width - buttonSize * k);
        if (shown[k].command == Command::None) continue; // the camp's empty slots are not drawn
        if (!shown[k].available) {
            glColor4ub(0, 0, 0, 150);
            fillSquare(x, 0, buttonSize);
        }
        // Not exclusive with the veil above: a hovered button that isn't available gets both.
        if (k == hoveredSlot) {
            glColor4ub(255, 255, 255, 64);
            fillSquare(x, 0, buttonSize);
        }
    }
    glDisable(GL_BLEND);
    if (armedSlot >= 1 && armedSlot <= commandSlots) {
        glColor4ub(255, 220, 0, 255);
        frameSquare((float)(width - buttonSize * armedSlot), 0, buttonSize);
    }
    if (hoveredSlot >= 1 && hoveredSlot <= commandSlots) {
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        drawTooltip(commandTooltip(hoveredSlot, keys, page), width);
    }
    glColor4ub(255, 255, 255, 255);
}
