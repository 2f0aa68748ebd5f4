// What the command card draws over its buttons, read back from the framebuffer: the dimmed buttons, the
// hovered one, the armed one's frame and the tooltip on its backing.
#include "ui/command_card.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "render/font.h"
#include "tests/support/gl_fixture.h"

namespace {

constexpr int screenWidth = 800, screenHeight = 600; // the test window
constexpr uint8_t grey = 100;                        // the cleared screen stands in for the buttons

struct Screen {
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[((size_t)y * screenWidth + x) * 4]; } // y from the bottom
};

// The card drawn over a grey screen as the frame draws it: pixel projection, alpha test on.
Screen drawCard(int32_t width, int32_t hovered, int32_t armed, GLuint font, CardPage page = CardPage::Units) {
    glClearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadPixelProjection(screenWidth, screenHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_ALPHA_TEST);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    drawCommandCard(width, hovered, armed, defaultKeyBindings(), font, page);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    Screen screen{readPixels(screenWidth, screenHeight)};
    glDisable(GL_ALPHA_TEST);
    return screen;
}

// The middle of slot k's square.
const uint8_t* slotMiddle(const Screen& s, int width, int k) { return s.at(width - 32 * k + 16, 16); }

int whiteIn(const Screen& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += s.at(x, y)[0] > 240 && s.at(x, y)[1] > 240 && s.at(x, y)[2] > 240;
    return n;
}

} // namespace

TEST(CommandCardPicture, DimsAttackAndLightsTheHoveredButton) {
    GLuint font = makeFontTexture();
    ASSERT_NE(font, 0u);
    Screen s = drawCard(screenWidth, 4, 0, font); // Stop hovered
    saveTestImage("command-card-stop-hovered", s.rgba, screenWidth, screenHeight);
    const int dimmed = grey * (255 - 150) / 255, lit = grey + (255 - grey) * 64 / 255;
    struct Case {
        int slot, value;
    } cases[] = {{1, grey}, {2, grey}, {3, dimmed}, {4, lit}, {5, grey}};
    for (const Case& c : cases)
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(slotMiddle(s, screenWidth, c.slot)[channel], c.value, 2) << "slot " << c.slot;
    EXPECT_EQ(s.at(800 - 32 * 5 - 1, 16)[0], grey) << "nothing left of the card";

    // The tooltip, "Stop (s): halt once the step under way ends", 43 glyphs on a dark band from the
    // right edge, rows 36..50 from the bottom, just above the card.
    const int left = 800 - 430 - 4;
    EXPECT_GT(whiteIn(s, left, 36, 800, 50), 150) << "no glyphs";
    const uint8_t* band = s.at(left + 1, 37);
    EXPECT_NEAR(band[0], grey * (255 - 176) / 255, 2);
    EXPECT_EQ(s.at(left - 1, 40)[0], grey) << "the band reaches past the text";
    EXPECT_EQ(s.at(600, 51)[0], grey) << "the band is one line high";
    EXPECT_EQ(s.at(600, 33)[0], grey) << "the band is clear of the card";

    // No hovered slot, no tooltip.
    s = drawCard(screenWidth, 0, 0, font);
    EXPECT_EQ(whiteIn(s, 0, 33, 800, 60), 0);
    EXPECT_NEAR(slotMiddle(s, screenWidth, 4)[0], grey, 2);
    glDeleteTextures(1, &font);
}

TEST(CommandCardPicture, FramesTheArmedButtonAndKeepsATooltipInsideANarrowWindow) {
    GLuint font = makeFontTexture();
    ASSERT_NE(font, 0u);
    Screen s = drawCard(screenWidth, 0, 5, font); // Move armed
    const int x = 800 - 32 * 5;
    for (int edge : {x, x + 1, x + 30, x + 31}) {
        const uint8_t* p = s.at(edge, 16);
        EXPECT_EQ(p[0], 255) << edge;
        EXPECT_EQ(p[1], 220) << edge;
        EXPECT_EQ(p[2], 0) << edge;
    }
    EXPECT_EQ(s.at(x + 16, 1)[2], 0) << "the frame's bottom bar";
    EXPECT_EQ(s.at(x + 16, 16)[2], grey) << "the frame is hollow";

    // In a window 200 pixels wide the 59-glyph Patrol tooltip starts at its left edge.
    s = drawCard(200, 1, 0, font);
    saveTestImage("command-card-narrow", s.rgba, screenWidth, screenHeight);
    EXPECT_GT(whiteIn(s, 0, 36, 12, 50), 5) << "the tooltip's first glyph";
    EXPECT_NEAR(slotMiddle(s, 200, 1)[0], grey + (255 - grey) * 64 / 255, 2);
    glDeleteTextures(1, &font);
}

// The build page covers the units' icons with its own: each material's swatch in the lower middle of
// its square (earth brown, stone grey, wood dark brown), none dimmed; the camp's page draws its Train
// button alone and leaves the other four slots as they were.
TEST(CommandCardPicture, TheBuildPageShowsEachMaterialAndTheCampPageTrainAlone) {
    GLuint font = makeFontTexture();
    ASSERT_NE(font, 0u);
    Screen s = drawCard(screenWidth, 0, 5, font, CardPage::Build); // Dig armed
    saveTestImage("command-card-build-page", s.rgba, screenWidth, screenHeight);
    struct Case {
        int slot, r, g, b; // the swatch, 10 pixels up the square's middle
    } cases[] = {{4, 150, 100, 50}, {3, 130, 130, 135}, {2, 120, 85, 45}};
    for (const Case& c : cases) {
        const uint8_t* p = s.at(screenWidth - 32 * c.slot + 16, 10);
        EXPECT_NEAR(p[0], c.r, 2) << "slot " << c.slot;
        EXPECT_NEAR(p[1], c.g, 2) << "slot " << c.slot;
        EXPECT_NEAR(p[2], c.b, 2) << "slot " << c.slot;
    }
    EXPECT_EQ(s.at(screenWidth - 32 * 5, 16)[0], 255) << "the armed Dig is framed";

    s = drawCard(screenWidth, 0, 0, font, CardPage::Camp);
    EXPECT_NE(slotMiddle(s, screenWidth, 5)[0], grey) << "no Train button";
    for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(slotMiddle(s, screenWidth, slot)[0], grey) << "slot " << slot;
    glDeleteTextures(1, &font);
}
