// The heads-up text in a real GL context: its glyphs read back from the top-left of the window.
#include "ui/heads_up.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "render/font.h"
#include "tests/support/gl_fixture.h"
#include "tools/font_art.h"

// Each glyph of the first line, "60 FPS", shows the inner 10 x 10 pixels of its sheet cell one to one:
// white strokes, black backing, and the translucent band over the clear colour where the sheet is
// transparent (the alpha test drops it). The line sits in pixel rows 590..599, the top of an 800 x 600
// window; each line's band reaches two pixels past its last glyph and no further.
TEST(HeadsUpText, GlyphsOfTheFirstLineShowTheirSheetCellsAtTheTopLeft) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    ASSERT_EQ(viewport[2], 800); // the test window
    ASSERT_EQ(viewport[3], 600);
    GLuint font = makeFontTexture();
    ASSERT_NE(font, 0u);

    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_ALPHA_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // as the frame sets it before the 2-D parts
    glColor4ub(255, 255, 255, 255);
    const std::string text = headsUpText(60, 800, 600, 400, 300, Vector3(480, 11, 480), Vector3(543, 31, 543));
    drawHeadsUpText(text, 800, 600, font);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    std::vector<uint8_t> pixels = readPixels(800, 600);
    saveTestImage("heads-up-text", pixels, 800, 600);

    const uint8_t banded = (uint8_t)(255 - headsUpBackingAlpha); // black at that alpha over the blue
    ImageBuffer* sheet = makeFontSheet();
    ASSERT_NE(sheet, nullptr);
    const std::string line = "60 FPS";
    int wrong = 0, white = 0;
    for (size_t k = 0; k < line.size(); ++k) {
        int code = (unsigned char)line[k];
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 10; ++column) {
                Colour texel = getPixel(*sheet, (code % 16) * 12 + 1 + column, (code / 16) * 12 + 1 + row);
                uint8_t expected[3] = {0, 0, banded};
                if (texel.a > 0) expected[0] = expected[1] = expected[2] = (uint8_t)texel.r;
                const uint8_t* p = &pixels[((size_t)(599 - row) * 800 + 10 * k + column) * 4];
                for (int c = 0; c < 3; ++c) wrong += std::abs(p[c] - expected[c]) > 8;
                white += p[0] > 247 && p[1] > 247 && p[2] > 247;
            }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(white, 40);
    // Nothing of the text lies right of its longest line, "(543, 31, 543) MAX", 18 glyphs wide.
    int beyond = 0;
    for (int y = 550; y < 600; ++y)
        for (int x = 182; x < 800; ++x) beyond += pixels[((size_t)y * 800 + x) * 4 + 2] != 255;
    EXPECT_EQ(beyond, 0);
    // The bands, row by row: "60 FPS" ends at 60, "800x600 RES" at 110, "(400, 300) CUR" at 140.
    struct Band {
        int row, end;
    } bands[] = {{595, 62}, {585, 112}, {575, 142}, {565, 182}, {555, 182}};
    auto blue = [&](int x, int y) { return (int)pixels[((size_t)y * 800 + x) * 4 + 2]; };
    for (const Band& b : bands) {
        EXPECT_NEAR(blue(b.end - 1, b.row), banded, 8) << "row " << b.row;
        EXPECT_EQ(blue(b.end, b.row), 255) << "row " << b.row;
    }
    EXPECT_EQ(blue(10, 548), 255) << "nothing below the fifth line";
    freeImage(sheet);
    glDeleteTextures(1, &font);
}

// The stock's line, "Earth 3  Stone 0  Wood 12" (25 glyphs, 250 pixels), centred on the top row of an
// 800 x 600 window: its band from x 275 to 527 (two pixels past the glyphs), nothing left or right of it;
// in a window narrower than the line, from the left edge.
TEST(HeadsUpText, TheStockLineIsCentredAtTheTopAndKeptInANarrowWindow) {
    GLuint font = makeFontTexture();
    ASSERT_NE(font, 0u);
    EXPECT_EQ(stockText(3, 0, 12), "Earth 3  Stone 0  Wood 12");
    struct Case {
        int width, left, right; // the window, and the band's first and past-last pixel
    } cases[] = {{800, 275, 527}, {200, 0, 200}}; // the narrow window ends the line at its edge
    for (const Case& c : cases) {
        glViewport(0, 0, c.width, 600);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4ub(255, 255, 255, 255);
        drawTopLine(stockText(3, 0, 12), c.width, 600, font);
        glDisable(GL_TEXTURE_2D);
        std::vector<uint8_t> pixels = readPixels(800, 600);
        auto blue = [&](int x, int y) { return (int)pixels[((size_t)y * 800 + x) * 4 + 2]; };
        if (c.left > 0) {
            EXPECT_EQ(blue(c.left - 1, 595), 255) << c.width;
        }
        EXPECT_LT(blue(c.left, 595), 255) << c.width;
        EXPECT_LT(blue(c.right - 1, 595), 255) << c.width;
        EXPECT_EQ(blue(c.right, 595), 255) << c.width;
        EXPECT_EQ(blue(c.left + 5, 588), 255) << "one line high, in a window " << c.width << " wide";
    }
    glViewport(0, 0, 800, 600);
    glDeleteTextures(1, &font);
}
