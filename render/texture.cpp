// render/texture.cpp — texture creation and tile drawing.
#include "render/texture.h"

#include "render/png_image.h"

namespace {

// Generates a name, binds it, sets the clamp and nearest parameters and uploads; the name stays bound.
GLuint uploadTexture(const void* pixels, int32_t width, int32_t height) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return name;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The upload size comes from the file's header, read a second time. Should the file have changed
// between the two reads, that size no longer describes the decoded pixels and GL would read past them:
// such a texture is refused.
GLuint textureFromFile(const char* fileName) {
    ImageBuffer* image = loadPngFromFile(fileName);
    if (!image) return 0;
    PngSize size = readPngSize(fileName);
    GLuint name = 0;
    if (size.width == image->width && size.height == image->height)
        name = uploadTexture(image->pixels, size.width, size.height);
    freeImage(image);
    return name;
}

GLuint textureFromPixels(const void* pixels, int32_t width, int32_t height) {
    if (!pixels) return 0;
    return uploadTexture(pixels, width, height);
}

// Tile sizes of zero or less and negative indices name no tile and draw nothing (a zero width would
// otherwise divide by zero).
void drawTextureTile(int32_t tileIndex, int32_t tileWidth, int32_t tileHeight, Vector3 position,
                     float scale) {
    if (tileWidth <= 0 || tileHeight <= 0 || tileIndex < 0) return;
    GLint textureWidth = 0, textureHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
    int32_t perRow = textureWidth / tileWidth;
    if (perRow == 0) return;

    int32_t column = tileIndex % perRow;
    int32_t row = tileIndex / perRow;
    float texelsWide = (float)textureWidth, texelsHigh = (float)textureHeight;
    float s0 = (float)(tileWidth * column) / texelsWide;
    float s1 = (float)(tileWidth * column + tileWidth) / texelsWide;
    float t0 = (float)(textureHeight - tileHeight * (row + 1)) / texelsHigh; // the tile's bottom edge
    float t1 = (float)(textureHeight - tileHeight * row) / texelsHigh;
    float w = (float)tileWidth * scale, h = (float)tileHeight * scale;
    float x = position.x, y = position.y, z = position.z;

    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex3f(x, y, z);
    glTexCoord2f(s1, t0);
    glVertex3f(x + w, y, z);
    glTexCoord2f(s1, t1);
    glVertex3f(x + w, y + h, z);
    glTexCoord2f(s0, t1);
    glVertex3f(x, y + h, z);
    glEnd();
}
