// app/fatal_errors.h — the failures that end the program, each said on stderr in one line.
#pragma once

#include <SDL.h>

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Prints "namehere: " and the message on stderr, shuts SDL down and exits with status 1.
[[noreturn]] void exitWithMessage(const char* message);

// True for the names SDL gives its video drivers that show no window on any screen: SDL picks one by
// itself when no display can be opened. False for null.
bool windowlessVideoDriver(const char* name);

// The one line said when the game finds no display: why, from DISPLAY (null or empty: unset).
void describeMissingDisplay(const char* display, char* text, int size);

// SDL_Init(flags), or the program ends saying why: no display to open (looked at before SDL starts, so
// that the game's line is the only one), SDL failing to start, or SDL falling back to a driver without a
// window. A driver chosen in SDL_VIDEODRIVER is taken as wanted, windowless or not (the tests draw
// without a screen that way); a Wayland display named in WAYLAND_DISPLAY is left for SDL to try.
void startSdlOrExit(Uint32 flags);
