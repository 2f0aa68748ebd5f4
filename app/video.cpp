// app/video.cpp — video mode, fixed GL state and projections.
#include "app/video.h"

#include <SDL.h>
#include <GL/glu.h>
#include <cmath>
#include <cstdlib>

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

} // namespace

// ---------------------------------------------------------------------------------------------------
// Video mode
// ---------------------------------------------------------------------------------------------------

// The old textures are deleted first, while the context that owns them is still current: a new mode
// may bring a new context, and a window resized again and again must not pile up texture memory.
void initVideo() {
    deleteVideoTextures();
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, swapControl); // before the mode, or it has no effect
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
    minimapTexture = minimapImage.width > 0
                         ? textureFromPixels(minimapImage.words.data(), minimapImage.width, minimapImage.height)
                         : 0;
}

void forgetVideoTextures() {
    fontTexture = 0;
    terrainTexture = 0;
    faceTexture = 0;
    minimapTexture = 0;
}

void setVideoMode(float width, float height, int32_t fullScreenFlag) {
    Uint32 flags = fullScreenFlag ? (SDL_FULLSCREEN | SDL_OPENGL) : (SDL_OPENGL | SDL_RESIZABLE);
    SDL_Surface* surface =
        SDL_SetVideoMode((int)std::nearbyint(width), (int)std::nearbyint(height), 0, flags);
    if (!surface) {
        SDL_Quit();
        std::exit(1);
    }
    screenWidth = surface->w;
    screenHeight = surface->h;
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
