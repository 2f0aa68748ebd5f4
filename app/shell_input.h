// app/shell_input.h — what every screen does with an input before its own handling.
#pragma once

#include "ui/input_event.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// How the window changed while an input was handled; a screen lays itself out again after either.
enum class WindowChange { None, Resized, FullScreenToggled };

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The part of an input that means the same on every screen: keys, modifiers and the pointer go into
// the input state; a close request sets quitRequested (later inputs are still handled); a resize takes
// the new size and makes the window again; Alt+Return swaps full screen and windowed.
WindowChange applyShellInput(Game& game, const InputEvent& in);
