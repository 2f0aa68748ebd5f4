// render/texture.cpp — texture creation and tile drawing.
#include "render/texture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/png_image.h"

namespace {

std::vector<std::string> artAlreadyReported; // file names whose failure was said once already

void reportArtOnce(const char* fileName) {
    const std::string name = fileName ? fileName : "";
    for (const std::string& reported : artAlreadyReported)
        if (reported == name) return;
    artAlreadyReported.push_back(name);
    std::fprintf(stderr, "namehere: cannot load the image \"%s\": %s; going on without it\n", name.c_str(),
                 artFileProblem(fileName));
}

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
    PngSize size = image ? readPngSize(fileName) : PngSize{0, 0};
    GLuint name = 0;
    if (image && size.width == image->width && size.height == image->height)
        name = uploadTexture(image->pixels, size.width, size.height);
    freeImage(image);
    if (!name) reportArtOnce(fileName);
    return name;
}

// stat and access never open the file, so a FIFO is named without being waited on.
const char* artFileProblem(const char* fileName) {
    if (!fileName) return "no file name";
    struct stat status;
    if (stat(fileName, &status) != 0) return std::strerror(errno);
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    if (access(fileName, R_OK) != 0) return std::strerror(errno);
    return "not a PNG image this game can read";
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
