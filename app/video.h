// app/video.h — the window, its GL context and fixed state, the two projections, the display settings.
#pragma once

#include <GL/gl.h>
#include <cstdint>

#include "render/screen.h" // screenWidth and screenHeight, which setVideoMode writes

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

extern int32_t fullScreen;    // 0 windowed, -1 full screen
extern int32_t swapControl;   // 0 or 1, handed to SDL_GL_SWAP_CONTROL; 1 waits for the refresh
extern int32_t invertColours; // 0 or -1: every finished screen is XOR-ed with white

// Valid only in the current context; every initVideo replaces all four. 0 means none.
extern GLuint fontTexture;
extern GLuint terrainTexture;
extern GLuint faceTexture;
extern GLuint minimapTexture;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// (Re)creates window, context, fixed GL state, projection and textures, deleting the four textures of
// the previous call first, and releases every held key and modifier. A video mode SDL cannot give ends the
// program with exit status 1 and a line on stderr saying so.
void initVideo();

// minimapTexture := a texture of minimapImage, 0 while it is not built; the previous name is deleted.
// Needs the current context.
void remakeMinimapTexture();

// Zeroes the four texture names without any GL call, for when their context is already gone (after
// SDL_Quit): the next initVideo then has nothing stale to delete.
void forgetVideoTextures();

// Sets the SDL video mode (sizes rounded to nearest, and cut down to what the display and GL can hold)
// and records the granted size in screenWidth and screenHeight; a window gets the same bound as its
// largest size in its hints, and windowLimits the new context's. The window is made without
// SDL_RESIZABLE (its hints then hold from its first map) and resizable through those hints afterwards.
// No surface: one line on stderr, SDL_Quit and exit status 1.
void setVideoMode(float width, float height, int32_t fullScreenFlag);

// A requested window side rounded to nearest and kept within 1..limit (limit 0: unknown, then X's
// 32767); NaN gives 1.
int32_t clampWindowSide(float requested, int32_t limit);

// Viewport over the whole window and a perspective projection; leaves GL_PROJECTION selected.
void setPerspective(float nearPlane, float farPlane);

// One unit per pixel with the origin at the bottom-left; selects GL_MODELVIEW with the identity.
void setOrtho2D();

// Vertical field of view in degrees: 45 for a wide window, else the angle that keeps 45 degrees across.
double verticalFieldOfView(int32_t width, int32_t height);
