// tests/support/huge_resizer.cpp — a hostile X client: every top-level window that appears on the display
// is asked, at once, to become 32767 x 32767, the largest size X can name. Runs until killed.
//
// It watches the root's children (CreateNotify, MapNotify) and the windows it has seen (each new
// ConfigureNotify of a window not yet asked at that size is not re-asked, or the two clients would
// trade requests forever). With a window manager running the request goes through it; without one X
// carries it out the moment it arrives, before the window's own client hears of it.
#include <X11/Xlib.h>

#include <cstdio>

namespace {

int ignoreXErrors(Display*, XErrorEvent*) { return 0; } // a window gone before the request is no fault

} // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "huge_resizer: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreXErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        Window window = 0;
        if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) window = event.xcreatewindow.window;
        if (event.type == MapNotify && !event.xmap.override_redirect) window = event.xmap.window;
        if (!window) continue;
        XResizeWindow(display, window, 32767, 32767);
        XFlush(display);
    }
}
