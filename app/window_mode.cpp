// app/window_mode.cpp — the SDL video mode, cut down to what the display and GL can hold.
#include "app/window_mode.h"

#include <SDL.h>
#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/fatal_errors.h"
#include "app/window_guard.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

namespace {

int32_t leastKnown(int32_t a, int32_t b) { return a <= 0 ? b : b <= 0 ? a : a < b ? a : b; }

// The largest window side the current context's renderer can draw into, from one of its viewport
// limits and its texture limit; 32767, X's own bound, while neither is known.
int32_t glWindowLimit(int32_t viewportLimit, int32_t glMaxTexture) {
    const int32_t least = leastKnown(viewportLimit, glMaxTexture);
    return least > 0 ? least : 32767;
}

// The largest window: the least of what the display and the last context's GL are known to hold.
void combineWindowLimits(WindowLimits& l) {
    l.maxWindowWidth = leastKnown(leastKnown(l.displayWidth, l.glMaxViewport[0]), l.glMaxTexture);
    l.maxWindowHeight = leastKnown(leastKnown(l.displayHeight, l.glMaxViewport[1]), l.glMaxTexture);
}

// Called before every mode: the software renderer overflows its own buffers for a window larger than
// its limits (a 32767 x 32767 resize request kills it), so a request is cut down to these first. The
// display's size is its largest full-screen mode; SDL's video info tells it too, but only while no
// window exists on the classic library.
void readWindowLimits(WindowLimits& limits) {
    SDL_Rect** modes = SDL_ListModes(nullptr, SDL_FULLSCREEN | SDL_OPENGL); // largest first
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (modes && modes != (SDL_Rect**)-1 && modes[0]) {
        limits.displayWidth = modes[0]->w;
        limits.displayHeight = modes[0]->h;
    } else if (!SDL_GetVideoSurface() && info && info->current_w > 0 && info->current_h > 0) {
        limits.displayWidth = info->current_w;
        limits.displayHeight = info->current_h;
    }
    combineWindowLimits(limits);
}

} // namespace

int32_t clampWindowSide(float requested, int32_t limit) {
    const int32_t largest = limit > 0 && limit < 32767 ? limit : 32767; // X's own bound
    if (!(requested >= 1)) return 1;                                    // NaN too
    if (requested >= (float)largest) return largest;
    return (int32_t)std::nearbyint(requested);
}

// The window is asked for without SDL_RESIZABLE: SDL then fixes its size in the size hints before the
// window is mapped, so a window manager refuses another client's huge resize from the first moment;
// hintLargestWindow opens the hints up to what GL can draw once the window is there.
void setVideoMode(float width, float height, int32_t fullScreenFlag, Settings& settings,
                  WindowLimits& limits) {
    Uint32 flags = fullScreenFlag ? (SDL_FULLSCREEN | SDL_OPENGL) : SDL_OPENGL;
    readWindowLimits(limits);
    // Full screen is the display's own mode: any other is shown scaled or in a corner of a black screen.
    if (fullScreenFlag && limits.displayWidth > 0 && limits.displayHeight > 0) {
        width = (float)limits.displayWidth;
        height = (float)limits.displayHeight;
    }
    const int32_t modeWidth = clampWindowSide(width, limits.maxWindowWidth);
    const int32_t modeHeight = clampWindowSide(height, limits.maxWindowHeight);
    SDL_Surface* surface = SDL_SetVideoMode(modeWidth, modeHeight, 0, flags);
    if (!surface) {
        char text[512];
        std::snprintf(text, sizeof text, "cannot set a %dx%d %s video mode with OpenGL: %s", (int)modeWidth,
                      (int)modeHeight, fullScreenFlag ? "full-screen" : "windowed", SDL_GetError());
        exitWithMessage(text);
    }
    settings.screenWidth = surface->w;
    settings.screenHeight = surface->h;
    // The new context's own limits, for the size checks before drawing and for the next mode.
    GLint viewport[2] = {0, 0}, texture = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    limits.glMaxViewport[0] = viewport[0];
    limits.glMaxViewport[1] = viewport[1];
    limits.glMaxTexture = texture;
    limits.maxWidth = glWindowLimit(limits.glMaxViewport[0], limits.glMaxTexture);
    limits.maxHeight = glWindowLimit(limits.glMaxViewport[1], limits.glMaxTexture);
    combineWindowLimits(limits); // now with this context's own limits
    if (!fullScreenFlag) hintLargestWindow(limits.maxWindowWidth, limits.maxWindowHeight);
}
