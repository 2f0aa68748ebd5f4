// render/texture.h — images to GL textures, and single tiles of the bound texture drawn as quads.
//
// Every texture made here is GL_NEAREST / GL_NEAREST and GL_CLAMP / GL_CLAMP, uploaded as internal
// format 4 from bottom-row-first RGBA, so t = 0 is the image's bottom edge. Name 0 means no texture.
#pragma once

#include <GL/gl.h>
#include <cstdint>

#include "geometry/vector3.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// A texture from a PNG file, left bound; 0 (and no name generated) when the file does not decode. The
// first failure for each file name is said in one line on stderr (the file and why); the game goes on
// without that texture, and later failures for the same name are not said again.
GLuint textureFromFile(const char* fileName);

// Why fileName gives no texture, in a few words: the system's reason when it cannot be read, "not a
// regular file", or "not a PNG image this game can read". Null fileName: "no file name".
const char* artFileProblem(const char* fileName);

// A texture from width x height packed RGBA pixels, bottom row first, owned by the caller (GL copies
// them); left bound. 0 for null pixels.
GLuint textureFromPixels(const void* pixels, int32_t width, int32_t height);

// Draws tile tileIndex (from 0, left to right, then top to bottom) of tileWidth x tileHeight texels of
// the bound texture as a quad with its lower-left corner at position, tileWidth * scale by
// tileHeight * scale in size. Draws nothing when the texture is narrower than one tile (texture 0
// included). Changes no GL state outside its glBegin/glEnd.
void drawTextureTile(int32_t tileIndex, int32_t tileWidth, int32_t tileHeight, Vector3 position, float scale);
