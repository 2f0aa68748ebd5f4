// app/bound_keys.cpp — key bindings against SDL's keys.
#include "app/bound_keys.h"

#include <SDL.h>

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

int32_t bindingModifiers(int32_t sdl) {
    // Bits outside the three masks drop out here, which lets actionHeld compare modifier sets for
    // plain equality.
    return (sdl & ctrlMask ? CtrlModifier : 0) | (sdl & shiftMask ? ShiftModifier : 0) |
           (sdl & altMask ? AltModifier : 0);
}

KeyBinding pressedBinding(int32_t key, int32_t sdlModifiers) {
    return KeyBinding{key, bindingModifiers(sdlModifiers)};
}

KeyAction actionOfPress(const KeyBindings& bindings, int32_t key, int32_t sdlModifiers) {
    return actionOfKey(bindings, pressedBinding(key, sdlModifiers));
}

bool actionHeld(const InputState& input, const KeyBindings& bindings, KeyAction action, int32_t alsoAllowed) {
    // Checked before indexing bindings.of, so keyActionCount, the "none" of actionOfPress, gives
    // false.
    if (action < 0 || action >= keyActionCount) return false;
    const KeyBinding& b = bindings.of[action];
    const int32_t held = bindingModifiers(input.keyModifiers);
    // The extra modifiers count only as a whole: with Ctrl bound and Shift allowed, Ctrl and
    // Ctrl+Shift pass, Shift alone does not.
    return b.key > 0 && b.key < keyTableSize && keyHeld(input, b.key) &&
           (held == b.modifiers || held == (b.modifiers | alsoAllowed));
}

