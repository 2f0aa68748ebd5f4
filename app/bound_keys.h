// app/bound_keys.h — the player's key bindings read against SDL's keys and the held-key table.
#pragma once

#include <cstdint>

#include "app/input.h"
#include "saves/key_bindings.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The KeyModifier bits of SDL modifier bits: either Ctrl, either Shift, either Alt. Lock keys count for
// nothing, so Num Lock or Caps Lock never changes what a key does.
int32_t bindingModifiers(int32_t sdlModifiers);

// The binding a key press makes with the modifiers held.
KeyBinding pressedBinding(int32_t key, int32_t sdlModifiers);

// The action a key press is bound to; keyActionCount for none.
KeyAction actionOfPress(const KeyBindings& bindings, int32_t key, int32_t sdlModifiers);

// True while the action's key is held with exactly its modifiers, or with those and `alsoAllowed`
// (KeyModifier bits) besides.
bool actionHeld(const InputState& input, const KeyBindings& bindings, KeyAction action,
                int32_t alsoAllowed = 0);
