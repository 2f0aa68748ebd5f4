// ui/input_event.h — one SDL event as the game and the menus both read it.
//
// Every screen takes its events through translateEvent, so a key, a click or a resize means the same
// thing in the game and in every menu.
#pragma once

#include <SDL.h>
#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// Exposed: the window's picture may be lost or is shown again (an expose, or a change of focus or of
// iconification); a screen that draws only on demand draws again.
enum class InputKind { None, KeyDown, KeyUp, Motion, ButtonDown, ButtonUp, Quit, Resize, Exposed };

struct InputEvent {
    InputKind kind;
    int32_t key;          // SDL 1.2 key symbol of KeyDown and KeyUp
    int32_t modifiers;    // SDLMod bits of KeyDown and KeyUp, lock bits included
    uint32_t x, y;        // Motion, ButtonDown, ButtonUp: the pointer, window pixels from the top-left
    int32_t button;       // ButtonDown and ButtonUp: 1 left, 2 middle, 3 right, 4 and 5 the wheel
    int32_t width;        // Resize: the size the window was dragged to, in pixels
    int32_t height;
    int32_t pointerFocus; // Exposed by a focus change: 1 the pointer came in, -1 it left the window; else 0
};

// Modifier masks read from InputEvent::modifiers and from the input state's keyModifiers.
constexpr int32_t shiftMask = KMOD_LSHIFT | KMOD_RSHIFT; // 0x3
constexpr int32_t ctrlMask = KMOD_LCTRL | KMOD_RCTRL;    // 0xC0
constexpr int32_t altMask = KMOD_LALT | KMOD_RALT;       // 0x300
constexpr int32_t lockMask = KMOD_NUM | KMOD_CAPS;       // 0x3000: Num Lock and Caps Lock
static_assert(shiftMask == 0x3 && ctrlMask == 0xC0 && altMask == 0x300, "SDL 1.2's modifier bits");

// No modifier held: the lock keys' bits do not count, since many keyboards start with Num Lock on.
inline bool noModifierHeld(int32_t modifiers) { return (modifiers & ~lockMask) == 0; }

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The event's kind and fields; an event no screen reads becomes InputKind::None.
InputEvent translateEvent(const SDL_Event& event);
