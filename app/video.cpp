// app/video.cpp — video mode, fixed GL state and projections.
#include "app/video.h"

#include <SDL.h>
#include <GL/glu.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/fatal_errors.h"
#include "app/input.h"
#include "app/window_guard.h"
#include "app/window_icon.h"
#include "render/font.h"
#include "render/texture.h"
#include "world/minimap.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

int32_t fullScreen = 0;
int32_t swapControl = 0;
int32_t invertColours = 0;

GLuint fontTexture = 0;
GLuint terrainTexture = 0;
GLuint faceTexture = 0;
GLuint minimapTexture = 0;

namespace {

// Needs the textures' own context current. No GL call at all while every name is 0, which also
// covers the very first initVideo, before any context exists.
void deleteVideoTextures() {
    GLuint names[4] = {fontTexture, terrainTexture, faceTexture, minimapTexture};
    if (names[0] || names[1] || names[2] || names[3]) glDeleteTextures(4, names); // GL skips the 0s
    forgetVideoTextures();
}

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
// Video mode
// ---------------------------------------------------------------------------------------------------

// The old textures are deleted first, while the context that owns them is still current: a new mode
// may bring a new context, and a window resized again and again must not pile up texture memory.
void initVideo() {
    deleteVideoTextures();
    // A new window gets no key-up for a key let go while it was being made, and SDL restarted by a
    // full-screen toggle forgets its modifiers: what is held now must be pressed again.
    releaseHeldKeys();
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, swapControl); // before the mode, or it has no effect
    setWindowIcon("Icon.png");                              // before the mode too: a new window takes it
    setVideoMode((float)screenWidth, (float)screenHeight, fullScreen);
    SDL_WM_SetCaption("~NameHere~", "");

    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glClearColor(0.1f, 0.3f, 0.6f, 0.0f);

    setPerspective(1, 2048);

    fontTexture = makeFontTexture();
    terrainTexture = textureFromFile("Terrain.png");
    faceTexture = textureFromFile("Face.png");
    remakeMinimapTexture();
}

// Every initVideo makes the texture again from the image kept in memory, so the minimap survives a
// resize or a full-screen toggle; the name it replaces is deleted, so remaking it leaks nothing.
void remakeMinimapTexture() {
    if (minimapTexture) glDeleteTextures(1, &minimapTexture);
    minimapTexture = minimapImage.width > 0 ? textureFromPixels(minimapImage.words.data(), minimapImage.width,
                                                                minimapImage.height)
                                            : 0;
}

void forgetVideoTextures() {
    fontTexture = 0;
    terrainTexture = 0;
    faceTexture = 0;
    minimapTexture = 0;
}

int32_t clampWindowSide(float requested, int32_t limit) {
    const int32_t largest = limit > 0 && limit < 32767 ? limit : 32767; // X's own bound
    if (!(requested >= 1)) return 1;                                    // NaN too
    if (requested >= (float)largest) return largest;
    return (int32_t)std::nearbyint(requested);
}

// The window is asked for without SDL_RESIZABLE: SDL then fixes its size in the size hints before the
// window is mapped, so a window manager refuses another client's huge resize from the first moment;
// hintLargestWindow opens the hints up to what GL can draw once the window is there.
void setVideoMode(float width, float height, int32_t fullScreenFlag) {
    Uint32 flags = fullScreenFlag ? (SDL_FULLSCREEN | SDL_OPENGL) : SDL_OPENGL;
    readWindowLimits();
    const int32_t modeWidth = clampWindowSide(width, maxWindowWidth);
    const int32_t modeHeight = clampWindowSide(height, maxWindowHeight);
    SDL_Surface* surface = SDL_SetVideoMode(modeWidth, modeHeight, 0, flags);
    if (!surface) {
        char text[512];
        std::snprintf(text, sizeof text, "cannot set a %dx%d %s video mode with OpenGL: %s", (int)modeWidth,
                      (int)modeHeight, fullScreenFlag ? "full-screen" : "windowed", SDL_GetError());
        exitWithMessage(text);
    }
    screenWidth = surface->w;
    screenHeight = surface->h;
    // The new context's own limits, for the size checks before drawing and for the next mode.
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, glMaxViewport);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glMaxTexture);
    windowLimits.maxWidth = glWindowLimit(glMaxViewport[0]);
    windowLimits.maxHeight = glWindowLimit(glMaxViewport[1]);
    combineWindowLimits(); // now with this context's own limits
    if (!fullScreenFlag) hintLargestWindow(maxWindowWidth, maxWindowHeight);
}

// ---------------------------------------------------------------------------------------------------
// Projections
// ---------------------------------------------------------------------------------------------------

double verticalFieldOfView(int32_t width, int32_t height) {
    if (width > height) return 45;
    // tan 22.5 degrees: a window at least as tall as wide keeps a 45-degree horizontal field.
    return std::atan(0.4142135623730946 * height / width) * 360 / 3.14159265358979;
}

void setPerspective(float nearPlane, float farPlane) {
    glViewport(0, 0, screenWidth, screenHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(verticalFieldOfView(screenWidth, screenHeight), (double)screenWidth / screenHeight,
                   nearPlane, farPlane);
}

void setOrtho2D() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, screenWidth, 0, screenHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
