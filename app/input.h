// app/input.h — the raw input state that the event handlers keep current and the shell reads.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

constexpr int keyTableSize = 324; // every SDL 1.2 key symbol, 0..323

extern int32_t keyTable[keyTableSize]; // -1 while the key with that symbol is held, else 0
extern int32_t keyModifiers;           // SDLMod bits of the latest key event, lock bits included
extern uint32_t mouseX;                // latest motion position, window pixels from the top-left
extern uint32_t mouseY;

// Modifier masks read from keyModifiers.
constexpr int32_t shiftMask = 0x3;
constexpr int32_t ctrlMask = 0xC0;
constexpr int32_t altMask = 0x300;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Records a key press or release in keyTable and keyModifiers; symbols outside the table are ignored.
void recordKey(int symbol, int32_t modifiers, bool down);

// Every key and modifier up, as after a window re-creation, which no key-up outlives.
void releaseHeldKeys();

inline bool keyHeld(int symbol) { return keyTable[symbol] != 0; }
