// app/window_guard.h — keeps the X window within what the renderer can draw into, whatever other X
// clients ask of it.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// What the display and the renderer can hold, as setVideoMode learns it with every new context. Owned
// by the game record; the GL limits outlive their context, since the next mode is cut down to them.
struct WindowLimits {
    int32_t maxWidth = 32767;          // px the current context can draw into; X's own bound while unknown
    int32_t maxHeight = 32767;         // px
    int32_t maxWindowWidth = 0;        // px, the largest window display and GL can hold; 0 while unknown
    int32_t maxWindowHeight = 0;       // px
    int32_t displayWidth = 0;          // px, the display's largest full-screen mode; 0 while unknown
    int32_t displayHeight = 0;         // px
    int32_t glMaxViewport[2] = {0, 0}; // px, the last context's viewport limits; 0 before the first
    int32_t glMaxTexture = 0;          // px, the last context's largest texture side; 0 before the first
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// False, after bringing the window back to the mode's size, while the window itself is larger than GL
// can draw into (limits.maxWidth x limits.maxHeight): no frame may be drawn then.
bool windowWithinGl(const WindowLimits& limits);

// SDL_GL_SwapBuffers, except while the window itself is larger than GL can draw into: then no frame is
// shown and the window is brought back to the size of the current mode. Never holds other X clients off.
void swapWindowBuffers(const WindowLimits& limits);

// Tells the window manager, in the window's size hints, the largest size the window may take, so that
// it cuts any larger request from another client down before carrying it out, and drops the minimum
// that fixed a window made without SDL_RESIZABLE at its first size. No window manager, no effect: then
// the checks above stand alone.
void hintLargestWindow(int32_t maxWidth, int32_t maxHeight);
