// app/input.h — the raw input state that every screen keeps current from its events and the shell reads.
#pragma once

#include <cstdint>

#include "ui/input_event.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr int keyTableSize = 324; // every SDL 1.2 key symbol, 0..323

struct InputState {
    int32_t keyTable[keyTableSize]; // -1 while the key with that symbol is held, else 0
    int32_t keyModifiers;           // SDLMod bits of the latest key event, lock bits included
    uint32_t mouseX;                // latest motion position, window pixels from the top-left
    uint32_t mouseY;
    int32_t pointerOutside;         // -1 from the pointer's leaving the window until it is back, else 0
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Records a key press or release in keyTable and keyModifiers; symbols outside the table are ignored.
void recordKey(InputState& input, int symbol, int32_t modifiers, bool down);

// Every key and modifier up, as after a window re-creation, which no key-up outlives.
void releaseHeldKeys(InputState& input);

// What every screen records of an input, in the game and in the menus alike: keys, modifiers, the
// pointer's position and whether it is in the window (a motion says it is, as some drivers send no
// focus event for a pointer that comes back).
void recordInput(InputState& input, const InputEvent& in);

inline bool keyHeld(const InputState& input, int symbol) { return input.keyTable[symbol] != 0; }
