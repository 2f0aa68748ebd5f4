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
// Globals
// ---------------------------------------------------------------------------------------------------

namespace {

// The largest window the display and GL can hold, per axis; 0 while unknown. The GL limits are those
// the previous window's context reported (none before the first), kept for the windows made later.
int32_t maxWindowWidth = 0;
int32_t maxWindowHeight = 0;
int32_t displayWidth = 0;
int32_t displayHeight = 0;
GLint glMaxViewport[2] = {0, 0};
GLint glMaxTexture = 0;

int32_t leastKnown(int32_t a, int32_t b) { return a <= 0 ? b : b <= 0 ? a : a < b ? a : b; }

// The largest window side the current context's renderer can draw into, from one of its viewport
// limits and its texture limit; 32767, X's own bound, while neither is known.
int32_t glWindowLimit(int32_t viewportLimit) {
    const int32_t least = leastKnown(viewportLimit, glMaxTexture);
    return least > 0 ? least : 32767;
}

void combineWindowLimits() {
    maxWindowWidth = leastKnown(leastKnown(displayWidth, glMaxViewport[0]), glMaxTexture);
    maxWindowHeight = leastKnown(leastKnown(displayHeight, glMaxViewport[1]), glMaxTexture);
}

// Called before every mode: the software renderer overflows its own buffers for a window larger than
// its limits (a 32767 x 32767 resize request kills it), so a request is cut down to these first. The
// display's size is its largest full-screen mode; SDL's video info tells it too, but only while no
// window exists on the classic library.
void readWindowLimits() {
    SDL_Rect** modes = SDL_ListModes(nullptr, SDL_FULLSCREEN | SDL_OPENGL); // largest first
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (modes && modes != (SDL_Rect**)-1 && modes[0]) {
        displayWidth = modes[0]->w;
        displayHeight = modes[0]->h;
    } else if (!SDL_GetVideoSurface() && info && info->current_w > 0 && info->current_h > 0) {
        displayWidth = info->current_w;
        displayHeight = info->current_h;
    }
    combineWindowLimits();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

int32_t clampWindowSide(float requested, int32_t limit) {
    const int32_t largest = limit > 0 && limit < 32767 ? limit : 32767; // X's own bound
    if (!(requested >= 1)) return 1;                                    // NaN too
    if (requested >= (float)largest) return largest;
    return (int32_t)std::nearbyint(requested);
}

// The window is asked for without SDL_RESIZABLE: SDL then fixes its size in the size hints before the
// window is mapped, so a window manager refuses another client's huge resize from the first moment;
// hintLargestWindow opens the hints up to what GL can draw once the window is there.
void setVideoMode(float width, float height, int32_t fullScreenFlag, Settings& settings) {
    Uint32 flags = fullScreenFlag ? (SDL_FULLSCREEN | SDL_OPENGL) : SDL_OPENGL;
    readWindowLimits();
    // Full screen is the display's own mode: any other is shown scaled or in a corner of a black screen.
    if (fullScreenFlag && displayWidth > 0 && displayHeight > 0) {
        width = (float)displayWidth;
        height = (float)displayHeight;
    }
    const int32_t modeWidth = clampWindowSide(width, maxWindowWidth);
    const int32_t modeHeight = clampWindowSide(height, maxWindowHeight);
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
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, glMaxViewport);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glMaxTexture);
    windowLimits.maxWidth = glWindowLimit(glMaxViewport[0]);
    windowLimits.maxHeight = glWindowLimit(glMaxViewport[1]);
    combineWindowLimits(); // now with this context's own limits
    if (!fullScreenFlag) hintLargestWindow(maxWindowWidth, maxWindowHeight);
}
