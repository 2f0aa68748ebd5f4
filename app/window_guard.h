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
    bool softwareRenderer = false; // sizes the buffers it presents from the X window, at every swap
};

extern WindowLimits windowLimits;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// True for the names (GL_RENDERER) of Mesa's software rasterisers; false for null.
bool isSoftwareRenderer(const char* renderer);

// False, after bringing the window back to the mode's size, while the window itself is larger than GL
// can draw into: no frame may be drawn then.
bool windowWithinGl();

// SDL_GL_SwapBuffers, except while the window itself is larger than GL can draw into: then no frame is
// shown and the window is brought back to the size of the current mode. With a software renderer no
// other X client can resize the window between that check and the swap.
void swapWindowBuffers();

// Around an SDL_SetVideoMode that resizes the existing window in place, which presents a cleared frame
// itself: with a software renderer and no window manager, every other X client is held off until
// releaseOtherClients, so none can resize the window while SDL presents. Answers whether it did.
bool holdOtherClientsForResize();
void releaseOtherClients(bool held);

// Tells the window manager, in the window's size hints, the largest size the window may take, so that
// it cuts any larger request from another client down before carrying it out. No window manager, no
// effect: then the checks above stand alone.
void hintLargestWindow(int32_t maxWidth, int32_t maxHeight);
