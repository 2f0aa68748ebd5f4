// app/window_guard.cpp — the window's real size, asked of the X server around every frame shown.
//
// The X server resizes a window the moment a client asks, before the game hears of it, and may keep it
// at the size asked for even after the game has set a smaller mode. The software renderers read the
// window's real size when they present a frame, and overflow their buffers for one larger than GL can
// hold (a 32767 x 32767 request kills them). So the frame loop and the menus ask X for the size right
// before drawing, and again as they swap: while the window is too large no frame is drawn or shown, and
// the window is brought back to the mode's size. The largest size is also put in the window's size
// hints, so that a window manager cuts a larger request down before carrying it out.
#include "app/window_guard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace {

// The game's X connection and window, or false when SDL draws somewhere else.
bool gameXWindow(SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return SDL_GetWMInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display;
}

void lockX(const SDL_SysWMinfo& info) {
    if (info.info.x11.lock_func) info.info.x11.lock_func();
}

void unlockX(const SDL_SysWMinfo& info) {
    if (info.info.x11.unlock_func) info.info.x11.unlock_func();
}

// Asks X for the window's size; while it is larger than GL can draw into, sends the window back to the
// mode's size and answers false. Needs the display locked.
bool fitsAfterAsking(Display* display, Window window, const WindowLimits& limits) {
    Window root;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    const bool known = XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
    const bool fits =
        !known || ((int32_t)width <= limits.maxWidth && (int32_t)height <= limits.maxHeight);
    const SDL_Surface* mode = SDL_GetVideoSurface(); // the size the current mode was granted
    if (!fits && mode) XResizeWindow(display, window, (unsigned)mode->w, (unsigned)mode->h);
    return fits;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool windowWithinGl(const WindowLimits& limits) {
    SDL_SysWMinfo info;
    if (!gameXWindow(info)) return true;
    lockX(info);
    const bool fits = fitsAfterAsking(info.info.x11.display, info.info.x11.window, limits);
    XFlush(info.info.x11.display);
    unlockX(info);
    return fits;
}

// No server grab: a grab would make every other client on the display wait for the swap. A resize that
// lands between this check and the renderer reading the size is the one case left to chance.
void swapWindowBuffers(const WindowLimits& limits) {
    if (windowWithinGl(limits)) SDL_GL_SwapBuffers();
}

// SDL made the window without SDL_RESIZABLE, so its own hints fix the window at the mode's size from
// before the window was first mapped: a window manager cuts any request down to that, even one sent the
// moment the window appears. Here the minimum goes and the maximum becomes the largest drawable size,
// which makes the window resizable again, within bounds.
void hintLargestWindow(int32_t maxWidth, int32_t maxHeight) {
    SDL_SysWMinfo info;
    if (!gameXWindow(info) || maxWidth <= 0 || maxHeight <= 0) return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    lockX(info);
    long supplied = 0;
    XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied); // keeps SDL's own
    hints->flags = (hints->flags & ~PMinSize) | PMaxSize;
    hints->max_width = maxWidth;
    hints->max_height = maxHeight;
    XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
    XFlush(info.info.x11.display);
    unlockX(info);
    XFree(hints);
}
