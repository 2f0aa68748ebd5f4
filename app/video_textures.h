// app/video_textures.h — the four textures every video initialisation makes: font, terrain, faces, minimap.
#pragma once

#include <GL/gl.h>

struct MinimapImage;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// Valid only in the current context; every initVideo replaces all four. 0 means none.
struct VideoTextures {
    GLuint fontTexture;    // the embedded glyph sheet
    GLuint terrainTexture; // "Terrain.png", 0 when the file is missing
    GLuint faceTexture;    // "Face.png", 0 when the file is missing
    GLuint minimapTexture; // the minimap image, 0 while it is not built
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Makes all four in the current context, the minimap's from the game's minimap picture; a missing
// image file leaves its name 0.
void makeVideoTextures(VideoTextures& textures, const MinimapImage& minimapImage);

// Deletes the four in their own context, which must be current; no GL call at all while every name is
// 0, which also covers the very first initVideo, before any context exists. Leaves every name 0.
void deleteVideoTextures(VideoTextures& textures);

// minimapTexture := a texture of minimapImage, 0 while it is not built; the previous name is deleted.
// Needs the current context.
void remakeMinimapTexture(VideoTextures& textures, const MinimapImage& minimapImage);

// Zeroes the four texture names without any GL call, for when their context is already gone (after
// SDL_Quit): the next initVideo then has nothing stale to delete.
void forgetVideoTextures(VideoTextures& textures);
