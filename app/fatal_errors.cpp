// app/fatal_errors.cpp — one line on stderr for every failure that ends the program.
#include "app/fatal_errors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "app/game_sounds.h"

// Last: Xlib's macros (None, Bool) would clash with the game's own names.
#include <X11/Xlib.h>

void exitWithMessage(const char* message) {
    std::fprintf(stderr, "namehere: %s\n", message ? message : "failed");
    // The message is out before the shutdown calls start, so it is seen even if one of them
    // stalls.
    std::fflush(stderr);
    stopGameSound();
    SDL_Quit();
    // std::exit does not unwind the stack: destructors of the callers' local objects do not run.
    std::exit(1);
}

bool windowlessVideoDriver(const char* name) {
    if (!name) return false;
    for (const char* windowless : {"offscreen", "dummy", "evdev", "kmsdrm", "fbcon", "directfb", "svgalib",
                                   "aalib", "caca", "vgl", "ggi", "nanox", "vulkan"})
        if (strcasecmp(name, windowless) == 0) return true;
    // A name not listed, such as "x11", counts as a driver with a window, and the start goes on.
    return false;
}

void describeMissingDisplay(const char* display, char* text, int size) {
    // Past this check snprintf always ends the text with a zero, cutting a long display name to
    // fit.
    if (!text || size <= 0) return;
    if (!display || !*display)
        std::snprintf(text, (size_t)size, "no display to open a window on: DISPLAY is not set");
    else
        std::snprintf(text, (size_t)size, "cannot open the display \"%s\" named in DISPLAY", display);
}

// With no driver chosen and no Wayland display named, SDL can only show a window through DISPLAY: when
// that display cannot be opened the game says so before SDL starts, for SDL would first try the other
// window systems, and one of them complains on stderr when there is no session folder (su, ssh, CI).
static void exitUnlessDisplayOpens() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) return;
    const char* display = std::getenv("DISPLAY");
    Display* opened = display && *display ? XOpenDisplay(display) : nullptr;
    if (opened) {
        XCloseDisplay(opened);
        return;
    }
    char text[512];
    describeMissingDisplay(display, text, sizeof text);
    exitWithMessage(text);
}

void startSdlOrExit(Uint32 flags) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const bool driverChosen = chosen && *chosen;
    if (!driverChosen) exitUnlessDisplayOpens();
    char text[512];
    if (SDL_Init(flags) != 0) {
        const char* error = SDL_GetError();
        const char* display = std::getenv("DISPLAY");
        std::snprintf(text, sizeof text, "cannot start SDL: %s%s", error && *error ? error : "no reason given",
                      display && *display ? "" : " (DISPLAY is not set)");
        exitWithMessage(text);
    }
    char driver[64] = "";
    if (!driverChosen && SDL_VideoDriverName(driver, sizeof driver) && windowlessVideoDriver(driver)) {
        describeMissingDisplay(std::getenv("DISPLAY"), text, sizeof text);
        exitWithMessage(text);
    }
}
