// app/window_guard.h — keeps the X window within what the renderer can draw into, whatever other X
// clients ask of it.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Types and globals
// ---------------------------------------------------------------------------------------------------

// What the current context can draw into; setVideoMode sets it for every new context.
struct WindowLimits {
    int32_t maxWidth = 32767;      // px; X's own bound while the renderer's is unknown
    int32_t maxHeight = 32767;     // px
};

extern WindowLimits windowLimits;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// False, after bringing the window back to the mode's size, while the window itself is larger than GL
// can draw into: no frame may be drawn then.
bool windowWithinGl();

// SDL_GL_SwapBuffers, except while the window itself is larger than GL can draw into: then no frame is
// shown and the window is brought back to the size of the current mode. Never holds other X clients off.
void swapWindowBuffers();

// Tells the window manager, in the window's size hints, the largest size the window may take, so that
// it cuts any larger request from another client down before carrying it out, and drops the minimum
// that fixed a window made without SDL_RESIZABLE at its first size. No window manager, no effect: then
// the checks above stand alone.
void hintLargestWindow(int32_t maxWidth, int32_t maxHeight);
