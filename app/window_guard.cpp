// app/window_guard.cpp — the window's real size, asked of the X server around every frame shown.
//
// The X server resizes a window the moment a client asks, before the game hears of it, and may keep it
// at the size asked for even after the game has set a smaller mode. The software renderers read the
// window's real size when they present a frame, and overflow their buffers for one larger than GL can
// hold (a 32767 x 32767 request kills them). So the frame loop and the menus ask X for the size right
// before drawing, and again as they swap: while the window is too large no frame is drawn or shown, and
// the window is brought back to the mode's size.
#include "app/window_guard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <cstring>
#include <initializer_list>

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

WindowLimits windowLimits;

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
bool fitsAfterAsking(Display* display, Window window) {
    Window root;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    const bool known = XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
    const bool fits =
        !known || ((int32_t)width <= windowLimits.maxWidth && (int32_t)height <= windowLimits.maxHeight);
    const SDL_Surface* mode = SDL_GetVideoSurface(); // the size the current mode was granted
    if (!fits && mode) XResizeWindow(display, window, (unsigned)mode->w, (unsigned)mode->h);
    return fits;
}

// A window manager redirects the root's children: our own resizes become requests it carries out, so
// it must not be held off while SDL waits for them.
bool windowManagerRuns(Display* display) {
    XWindowAttributes root;
    return !XGetWindowAttributes(display, DefaultRootWindow(display), &root) ||
           (root.all_event_masks & SubstructureRedirectMask);
}

void releaseGrab(const SDL_SysWMinfo& info) {
    lockX(info);
    XUngrabServer(info.info.x11.display);
    XFlush(info.info.x11.display);
    unlockX(info);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool isSoftwareRenderer(const char* renderer) {
    if (!renderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (std::strncmp(renderer, name, std::strlen(name)) == 0) return true;
    return false;
}

bool windowWithinGl() {
    SDL_SysWMinfo info;
    if (!gameXWindow(info)) return true;
    lockX(info);
    const bool fits = fitsAfterAsking(info.info.x11.display, info.info.x11.window);
    XFlush(info.info.x11.display);
    unlockX(info);
    return fits;
}

// With a software renderer the check and the swap share one server grab: no other client's request,
// a resize among them, is carried out in between, so the size the renderer reads while it swaps is the
// one just checked. The grab lasts one swap (copying a frame into the window) and is never taken with
// a hardware renderer, whose swap may wait for the display's refresh and hold every other client up.
void swapWindowBuffers() {
    SDL_SysWMinfo info;
    if (!gameXWindow(info)) {
        SDL_GL_SwapBuffers();
        return;
    }
    const bool grab = windowLimits.softwareRenderer;
    lockX(info);
    if (grab) XGrabServer(info.info.x11.display);
    const bool fits = fitsAfterAsking(info.info.x11.display, info.info.x11.window);
    XFlush(info.info.x11.display);
    unlockX(info);
    if (fits) SDL_GL_SwapBuffers();
    if (grab) releaseGrab(info);
}

// Only for a resize in place: a new window waits for its map, which a window manager may carry out, and
// a grab there could wait forever.
bool holdOtherClientsForResize() {
    SDL_SysWMinfo info;
    if (!windowLimits.softwareRenderer || !gameXWindow(info)) return false;
    lockX(info);
    const bool grab = !windowManagerRuns(info.info.x11.display);
    if (grab) {
        XGrabServer(info.info.x11.display);
        XSync(info.info.x11.display, False);
    }
    unlockX(info);
    return grab;
}

void releaseOtherClients(bool held) {
    SDL_SysWMinfo info;
    if (held && gameXWindow(info)) releaseGrab(info);
}

void hintLargestWindow(int32_t maxWidth, int32_t maxHeight) {
    SDL_SysWMinfo info;
    if (!gameXWindow(info) || maxWidth <= 0 || maxHeight <= 0) return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    lockX(info);
    long supplied = 0;
    XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied); // keeps SDL's own
    hints->flags |= PMaxSize;
    hints->max_width = maxWidth;
    hints->max_height = maxHeight;
    XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
    XFlush(info.info.x11.display);
    unlockX(info);
    XFree(hints);
}
