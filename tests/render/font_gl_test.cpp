// The font texture in a real GL context: the embedded sheet in the lower-left of a 256 x 256 block.
#include "render/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/png_image.h"
#include "render/text.h"

// Reads the finished texture back from GL and compares it texel by texel with the embedded sheet,
// decoded separately from its hex text. Texture parameters are queried through the current
// binding, so the test first confirms that creation left the new name bound. The 192 x 192 sheet
// must fill the low rows and columns, and the rest of the block must be zero in all four channels.
TEST(FontTexture, HoldsTheSheetLowerLeftAndTransparentBlackElsewhere) {
    GLuint name = makeFontTexture();
    ASSERT_NE(name, 0u);
    GLint width = 0, height = 0, minFilter = 0, magFilter = 0, bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((GLuint)bound, name) << "left bound";
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
    // GL's default minifying filter needs mipmaps, so a texture with level 0 alone would be
    // incomplete without this setting.
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);

    std::vector<uint8_t> texels(256 * 256 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    std::vector<uint8_t> bytes = decodeHex(fontSheetText());
    ImageBuffer* sheet = loadPngFromMemory(bytes.data(), bytes.size());
    ASSERT_NE(sheet, nullptr);
    int mismatched = 0, stray = 0;
    for (int t = 0; t < 256; ++t)
        for (int s = 0; s < 256; ++s) {
            const uint8_t* texel = &texels[((size_t)t * 256 + s) * 4];
            // Both sides use the same row t, so the decoded pixels are also stored bottom row
            // first; only the row strides differ, 256 against 192 texels.
            if (s < 192 && t < 192)
                mismatched += std::memcmp(texel, sheet->pixels + ((size_t)t * 192 + s) * 4, 4) != 0;
            else
                stray += texel[0] | texel[1] | texel[2] | texel[3];
        }
    EXPECT_EQ(mismatched, 0);
    EXPECT_EQ(stray, 0);
    // The sheet's top-left cell, code 0's black square, ends at the top of the block: texel row 191.
    EXPECT_EQ(texels[((size_t)191 * 256 + 0) * 4 + 3], 255);
    // One column past the sheet's right edge in the same row, where the padding begins.
    EXPECT_EQ(texels[((size_t)191 * 256 + 192) * 4 + 3], 0);
    freeImage(sheet);
    glDeleteTextures(1, &name);
}
