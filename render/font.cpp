// render/font.cpp — the glyph sheet decoded into the font texture.
#include "render/font.h"

#include <cstdint>
#include <vector>

#include "render/font_sheet.h"
#include "render/png_image.h"
#include "render/text.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

std::string fontSheetText() {
    std::string text;
    text.reserve(2 * (size_t)fontSheetByteCount);
    for (int32_t i = 0; i < fontSheetPieceCount; ++i) text += fontSheetPieces[i];
    return text;
}

GLuint makeFontTexture() {
    std::vector<uint8_t> bytes = decodeHex(fontSheetText());
    ImageBuffer* image = loadPngFromMemory(bytes.data(), bytes.size());
    if (!image) return 0;
    // The decoder gives the header's size; a sheet larger than the block would not fit.
    const int32_t side = 256;
    if (image->width > side || image->height > side) {
        freeImage(image);
        return 0;
    }
    std::vector<uint32_t> block((size_t)side * side, 0);
    const uint32_t* pixels = (const uint32_t*)image->pixels;
    for (int32_t j = 0; j < image->height; ++j) // both bottom row first: the sheet lands lower-left
        for (int32_t i = 0; i < image->width; ++i)
            block[(size_t)j * side + i] = pixels[(size_t)j * image->width + i];
    freeImage(image);

    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
    return name;
}
