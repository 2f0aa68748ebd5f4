// ui/command_card.h — the five command buttons at the bottom-right: what each does, its hotkey, its
// tooltip, and what is drawn over the buttons (hover highlight, the armed command, dimmed buttons).
//
// The card has pages: the units' commands, and the build card the Build button opens (Dig, Earth,
// Stone, Wood, Back in the same five slots), and the camp's, which holds Train alone, in slot 5.
#pragma once

#include <GL/gl.h>
#include <cstdint>
#include <string>

#include "saves/key_bindings.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

enum class Command { None, Move, Stop, Attack, Build, Patrol, Dig, Earth, Stone, Wood, Back, Train };

enum class CardPage { Units, Build, Camp };

struct CommandButton {
    Command command;
    int32_t iconTile;   // in the 32 x 32 tile grid of the face texture
    const char* name;   // the tooltip's first word
    const char* does;   // the rest of the tooltip
    KeyAction action;   // the bound key; keyActionCount for a button with no action yet
    int32_t fixedKey;   // the key of a button with no action yet (an SDL key symbol), else 0
    int32_t available;  // truth value: 0 draws the button dimmed, and pressing it does nothing
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Slot 1 (the bottom-right corner) to 5 (160 pixels from the right edge): Patrol, Build, Attack, Stop,
// Move, so that the card reads Move, Stop, Attack, Build, Patrol from the left. Any other slot is a
// button of Command::None.
// On the build page, from the left: Dig, Earth, Stone, Wood, Back (slot 1).
const CommandButton& commandButton(int32_t slot, CardPage page = CardPage::Units);

// The slot of the page whose hotkey is `key` held with exactly the KeyModifier bits `modifiers`; 0 for
// none.
int32_t commandSlotOfKey(const KeyBindings& keys, int32_t key, int32_t modifiers, CardPage page = CardPage::Units);

// One line: "Move (m): ..." with the hotkey as the key bindings name it.
std::string commandTooltip(int32_t slot, const KeyBindings& keys, CardPage page = CardPage::Units);

// Draws over the buttons that drawHudOverlay drew in a window `width` pixels wide, in the pixel
// projection: a dark veil over the buttons not available yet, a light veil over the hovered slot (0 for
// none), a yellow frame round the armed slot (0 for none), and, for a hovered slot, its tooltip in
// fontTexture on a translucent backing just above the card, right-aligned and kept inside the window.
// The build page first covers the units' icons with its own: a material swatch or a sign, and the
// button's initial. Leaves texturing and blending off and the colour white.
void drawCommandCard(int32_t width, int32_t hoveredSlot, int32_t armedSlot, const KeyBindings& keys,
                     GLuint fontTexture, CardPage page = CardPage::Units);

// The camp's training above the card, right-aligned: "Queue <queued>/<most>" and a bar `done` (0..1)
// full for the worker in training; nothing with none queued. Leaves texturing and blending off.
void drawTrainingBar(int32_t width, int32_t queued, int32_t most, float done, GLuint fontTexture);

// The slot of a command's button on whichever page holds it; 0 for Command::None.
int32_t slotOfCommand(Command command);
