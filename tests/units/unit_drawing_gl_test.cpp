// Unit bodies and the heads-up overlay in a real GL context: the bodies' geometry through GL's feedback
// mode, the overlay read back from the framebuffer.
#include "units/unit_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "render/camera.h"
#include "render/screen.h"
#include "render/texture.h"
#include "tests/support/gl_fixture.h"
#include "units/unit.h"

namespace {

struct Bounds {
    float low[3] = {1e9f, 1e9f, 1e9f};
    float high[3] = {-1e9f, -1e9f, -1e9f};
    int vertices = 0;
    void add(const float* v) {
        for (int a = 0; a < 3; ++a) {
            low[a] = std::fmin(low[a], v[a]);
            high[a] = std::fmax(high[a], v[a]);
        }
        ++vertices;
    }
};

struct Drawn {
    Bounds polygons, lines;             // the bodies, the selection boxes
    Bounds polygonColours, lineColours; // red, green and blue, 0..1, of the same vertices
};

// Runs drawUnits in feedback mode under a projection that maps view-box x and y to window pixels one to
// one and z into depth (z = 1000 * (1 - 2 depth)), with the camera at the origin looking down -z, so
// the vertices GL reports are the drawn positions. Lighting is off, so their colours are the ones drawn with.
Drawn feedbackOfUnits(const Vector3& viewMin, const Vector3& viewMax, int32_t nowMs) {
    initCamera(camera);
    camera.forward = Vector3(0, 0, -1);
    camera.right = Vector3(1, 0, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, screenWidth, 0, screenHeight, -1000, 1000);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    static std::vector<GLfloat> buffer(1 << 17);
    glFeedbackBuffer((GLsizei)buffer.size(), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    drawUnits(viewMin, viewMax, nowMs);
    GLint count = glRenderMode(GL_RENDER);
    glEnable(GL_CULL_FACE);
    Drawn drawn;
    for (GLint i = 0; i < count;) {
        GLint token = (GLint)buffer[i++];
        // A vertex: x, y, depth, then red, green, blue and alpha.
        auto take = [&](Bounds& bounds, Bounds& colours, int n) {
            for (int k = 0; k < n; ++k, i += 7) {
                float v[3] = {buffer[i], buffer[i + 1], 1000 * (1 - 2 * buffer[i + 2])};
                bounds.add(v);
                colours.add(&buffer[i + 3]);
            }
        };
        if (token == GL_POLYGON_TOKEN) {
            int n = (int)buffer[i++];
            take(drawn.polygons, drawn.polygonColours, n);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            take(drawn.lines, drawn.lineColours, 2);
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += 7;
        } else {
            i += 1; // pass-through value
        }
    }
    return drawn;
}

class UnitsOnScreen : public testing::Test {
  protected:
    void SetUp() override {
        setUpUnitMeshes();
        resizeRoster(unitRoster, 2);
        for (int i = 1; i <= 2; ++i) {
            unitRoster.slots[i].boxSize = Vector3(1, 2, 1);
            unitRoster.slots[i].maxHealth = 100;
        }
        unitRoster.slots[1].health = 90;
        unitRoster.slots[2].health = 80;
    }
    void TearDown() override { resizeRoster(unitRoster, -1); }
    Unit& unit(int i) { return unitRoster.slots[i]; }
};

} // namespace

TEST_F(UnitsOnScreen, ASteppingUnitIsDrawnBetweenItsCellsWithItsBox) {
    unit(2).position = Vector3(200, 200, 200); // outside the box
    Unit& u = unit(1);
    u.previousPosition = Vector3(10, 5, 10);
    u.position = Vector3(11, 5, 10);
    u.stepStartMs = 1000;
    u.stepEndMs = 1100;
    u.selected = -1;
    Drawn halfway = feedbackOfUnits(Vector3(0, 0, 0), Vector3(63, 20, 63), 1050);
    const float e = 2e-3f;
    // The body spans 0.1..0.9 of its cell in x and z and 0..2 in height, from (10.5, 5, 10).
    EXPECT_NEAR(halfway.polygons.low[0], 10.6f, e);
    EXPECT_NEAR(halfway.polygons.high[0], 11.4f, e);
    EXPECT_NEAR(halfway.polygons.low[1], 5, e);
    EXPECT_NEAR(halfway.polygons.high[1], 7, e);
    EXPECT_NEAR(halfway.polygons.low[2], 10.1f, 0.1f); // the depth holds z only to about 0.06
    EXPECT_NEAR(halfway.lines.low[0], 10.45f, e);
    EXPECT_NEAR(halfway.lines.high[0], 11.55f, e);
    EXPECT_NEAR(halfway.lines.low[1], 4.95f, e);
    EXPECT_NEAR(halfway.lines.high[1], 7.05f, e);
    EXPECT_EQ(halfway.lines.vertices, 24); // one box: two units, one selected and in view
    // The body in its own blue, the selection box cyan, every vertex of each.
    struct Colour {
        const char* what;
        const Bounds& drawn;
        float rgb[3];
    } colours[] = {{"body", halfway.polygonColours, {32 / 255.0f, 64 / 255.0f, 1}},
                   {"selection box", halfway.lineColours, {0, 1, 1}}};
    for (const Colour& c : colours)
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(c.drawn.low[channel], c.rgb[channel], 2e-3f) << c.what << " channel " << channel;
            EXPECT_NEAR(c.drawn.high[channel], c.rgb[channel], 2e-3f) << c.what << " channel " << channel;
        }

    // A quarter of the way in time is a quarter of the way from the old cell to the new, not from the new
    // to the old (halfway cannot tell them apart): body and box both at x 10.25.
    Drawn quarter = feedbackOfUnits(Vector3(0, 0, 0), Vector3(63, 20, 63), 1025);
    EXPECT_NEAR(quarter.polygons.low[0], 10.35f, e);
    EXPECT_NEAR(quarter.lines.low[0], 10.2f, e);

    // The step is over at its end time; a zero-length step never interpolates.
    Drawn arrived = feedbackOfUnits(Vector3(0, 0, 0), Vector3(63, 20, 63), 1100);
    EXPECT_NEAR(arrived.lines.low[0], 10.95f, e);
    u.stepEndMs = u.stepStartMs;
    Drawn still = feedbackOfUnits(Vector3(0, 0, 0), Vector3(63, 20, 63), 0);
    EXPECT_NEAR(still.lines.low[0], 10.95f, e);

    // View-box coordinates: the same unit with the box's min corner at (4, 2, 0).
    Drawn shifted = feedbackOfUnits(Vector3(4, 2, 0), Vector3(67, 22, 63), 1100);
    EXPECT_NEAR(shifted.lines.low[0], 6.95f, e);
    EXPECT_NEAR(shifted.lines.low[1], 2.95f, e);
}

TEST_F(UnitsOnScreen, AUnitWhoseNewCellLeftTheViewIsNotDrawn) {
    unit(2).position = Vector3(-50, 0, 0);
    Unit& u = unit(1);
    u.previousPosition = Vector3(63, 5, 10);
    u.position = Vector3(64, 5, 10); // just past the max corner; drawn it would still be half inside
    u.stepStartMs = 0;
    u.stepEndMs = 100;
    u.selected = -1;
    Drawn drawn = feedbackOfUnits(Vector3(0, 0, 0), Vector3(63, 20, 63), 10);
    EXPECT_EQ(drawn.polygons.vertices, 0);
    EXPECT_EQ(drawn.lines.vertices, 0);
    u.position = Vector3(63, 5, 10); // on the max corner it is drawn
    EXPECT_GT(feedbackOfUnits(Vector3(0, 0, 0), Vector3(63, 20, 63), 10).polygons.vertices, 0);
}

namespace {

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

Screen drawOverlay(GLuint sheet) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadPixelProjection(screenWidth, screenHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, sheet);
    glColor4ub(255, 255, 255, 255);
    drawHudOverlay();
    Screen screen{readPixels(screenWidth, screenHeight)};
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    return screen;
}

} // namespace

TEST_F(UnitsOnScreen, OverlayShowsPortraitsBarsAndButtonsOfTheSelectedUnits) {
    ASSERT_EQ(screenWidth, 800);
    ASSERT_EQ(screenHeight, 600);
    GLuint sheet = makeFaceSheet();
    unit(1).selected = -1;
    unit(2).selected = -1;
    Screen screen = drawOverlay(sheet);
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
    unit(1).selected = 0;
    screen = drawOverlay(sheet);
    EXPECT_TRUE(screen.isPortrait(760, 580));
    EXPECT_FALSE(screen.isPortrait(740, 580));
    EXPECT_TRUE(screen.isBarGreen(786, 550)); // 80 of 100: ends at 787.2
    EXPECT_FALSE(screen.isBarGreen(788, 550));
    glDeleteTextures(1, &sheet);
}

TEST_F(UnitsOnScreen, OverlayDrawsNothingWithNoUnitSelected) {
    GLuint sheet = makeFaceSheet();
    Screen screen = drawOverlay(sheet);
    size_t lit = 0;
    for (size_t i = 0; i < screen.rgba.size(); i += 4)
        lit += screen.rgba[i] | screen.rgba[i + 1] | screen.rgba[i + 2];
    EXPECT_EQ(lit, 0u);
    glDeleteTextures(1, &sheet);
}

TEST_F(UnitsOnScreen, AUnitWithoutMaxHealthGetsAnEmptyBar) {
    GLuint sheet = makeFaceSheet();
    unit(1).selected = -1;
    unit(1).maxHealth = 0;
    Screen screen = drawOverlay(sheet);
    for (int x = 753; x < 796; ++x) EXPECT_FALSE(screen.isBarGreen(x, 550)) << x;
    EXPECT_TRUE(screen.isPortrait(780, 580));
    glDeleteTextures(1, &sheet);
}
