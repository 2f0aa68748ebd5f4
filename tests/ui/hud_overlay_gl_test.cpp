// The heads-up overlay in a real GL context, read back from the framebuffer.
#include "ui/hud_overlay.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <vector>

#include "render/texture.h"
#include "sim/unit.h"
#include "tests/sim/unit_world_fixture.h"
#include "tests/support/gl_fixture.h"

namespace {

constexpr int32_t screenWidth = 800, screenHeight = 600; // the test window

// Two units with health 90 and 80 of 100, none selected.
class HudOverlay : public testing::Test {
  protected:
    OwnedRoster unitRoster;
    Selection selection;
    void SetUp() override {
        useUnits(unitRoster, 2);
        unitRoster.slots[1].health = 90;
        unitRoster.slots[2].health = 80;
    }
    Unit& unit(int i) { return unitRoster.slots[i]; }
};

// A 512 x 512 stand-in for Face.png: the 48 x 48 portrait one colour, every 32 x 32 tile another that
// names its index in red, so the framebuffer tells which tile landed where.
const uint8_t portraitColour[3] = {200, 40, 220};
GLuint makeFaceSheet() {
    std::vector<uint8_t> pixels(512 * 512 * 4);
    for (int row = 0; row < 512; ++row) // from the top
        for (int x = 0; x < 512; ++x) {
            uint8_t* p = &pixels[((size_t)(511 - row) * 512 + x) * 4];
            int tile = (row / 32) * 16 + x / 32;
            bool portrait = row < 48 && x < 48;
            p[0] = portrait ? portraitColour[0] : (uint8_t)tile;
            p[1] = portrait ? portraitColour[1] : 100;
            p[2] = portrait ? portraitColour[2] : 50;
            p[3] = 255;
        }
    return textureFromPixels(pixels.data(), 512, 512);
}

struct Screen {
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const {
        return &rgba[((size_t)y * screenWidth + x) * 4];
    } // y from the bottom
    bool isPortrait(int x, int y) const {
        const uint8_t* p = at(x, y);
        return p[0] == portraitColour[0] && p[1] == portraitColour[1] && p[2] == portraitColour[2];
    }
    bool isBarGreen(int x, int y) const {
        const uint8_t* p = at(x, y);
        return p[0] == 0 && p[1] == 192 && p[2] == 0;
    }
    bool isTile(int x, int y, int tile) const {
        const uint8_t* p = at(x, y);
        return p[0] == tile && p[1] == 100 && p[2] == 50;
    }
};

Screen drawOverlay(const UnitRoster& roster, const Selection& selection, GLuint sheet) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadPixelProjection(screenWidth, screenHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, sheet);
    glColor4ub(255, 255, 255, 255);
    drawHudOverlay(roster, selection, screenWidth, screenHeight);
    Screen screen{readPixels(screenWidth, screenHeight)};
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    return screen;
}

} // namespace

TEST_F(HudOverlay, ShowsPortraitsBarsAndButtonsOfTheSelectedUnits) {
    ASSERT_EQ(screenWidth, 800);
    ASSERT_EQ(screenHeight, 600);
    GLuint sheet = makeFaceSheet();
    setSelected(selection, 1, -1);
    setSelected(selection, 2, -1);
    Screen screen = drawOverlay(unitRoster, selection, sheet);
    saveTestImage("hud-overlay", screen.rgba, screenWidth, screenHeight);

    // Portraits: unit 1 at x 752..800, unit 2 at 704..752, both at y 552..600 (rows above the bar).
    for (int x : {704, 751, 752, 799})
        for (int y : {557, 599}) EXPECT_TRUE(screen.isPortrait(x, y)) << x << ", " << y;
    EXPECT_FALSE(screen.isPortrait(703, 580));
    EXPECT_FALSE(screen.isPortrait(780, 551));
    // Bars, rows 548..555, below the portraits in rows 548..551: unit 1's 90 of 100 ends at 791.6,
    // unit 2's 80 of 100 at 748 - 8.8 = 739.2; both start at the portrait's left edge + 0 (752, 704).
    for (int y : {549, 550, 551}) {
        EXPECT_TRUE(screen.isBarGreen(754, y));
        EXPECT_TRUE(screen.isBarGreen(791, y));
        EXPECT_FALSE(screen.isBarGreen(792, y));
        EXPECT_FALSE(screen.isBarGreen(794, y));
        EXPECT_TRUE(screen.isBarGreen(706, y));
        EXPECT_TRUE(screen.isBarGreen(738, y));
        EXPECT_FALSE(screen.isBarGreen(739, y));
    }
    EXPECT_FALSE(screen.isBarGreen(770, 546)); // nothing below the outline
    // Buttons: slot k covers x from 800 - 32k, y 0..32, showing icon 249 - k over its background.
    for (int k = 1; k <= 5; ++k) {
        int left = 800 - 32 * k;
        for (int x : {left, left + 31})
            for (int y : {0, 31}) EXPECT_TRUE(screen.isTile(x, y, 249 - k)) << "slot " << k;
    }
    EXPECT_FALSE(screen.isTile(800 - 32 * 5 - 1, 10, 244));
    EXPECT_FALSE(screen.isTile(790, 32, 248));

    // Only unit 2 selected: its portrait moves to the corner.
    setSelected(selection, 1, 0);
    screen = drawOverlay(unitRoster, selection, sheet);
    EXPECT_TRUE(screen.isPortrait(760, 580));
    EXPECT_FALSE(screen.isPortrait(740, 580));
    EXPECT_TRUE(screen.isBarGreen(786, 550)); // 80 of 100: ends at 787.2
    EXPECT_FALSE(screen.isBarGreen(788, 550));
    glDeleteTextures(1, &sheet);
}

TEST_F(HudOverlay, DrawsNothingWithNoUnitSelected) {
    GLuint sheet = makeFaceSheet();
    Screen screen = drawOverlay(unitRoster, selection, sheet);
    size_t lit = 0;
    for (size_t i = 0; i < screen.rgba.size(); i += 4)
        lit += screen.rgba[i] | screen.rgba[i + 1] | screen.rgba[i + 2];
    EXPECT_EQ(lit, 0u);
    glDeleteTextures(1, &sheet);
}

TEST_F(HudOverlay, AUnitWithoutMaxHealthGetsAnEmptyBar) {
    GLuint sheet = makeFaceSheet();
    setSelected(selection, 1, -1);
    unit(1).maxHealth = 0;
    Screen screen = drawOverlay(unitRoster, selection, sheet);
    for (int x = 753; x < 796; ++x) EXPECT_FALSE(screen.isBarGreen(x, 550)) << x;
    EXPECT_TRUE(screen.isPortrait(780, 580));
    glDeleteTextures(1, &sheet);
}
