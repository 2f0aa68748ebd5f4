// The frame renderer in a real GL context: the cursor box's stretch and the whole-frame inversion.
#include "app/frame.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/hud_input.h"
#include "app/video.h"
#include "app/view.h"
#include "render/camera.h"
#include "sim/unit.h"
#include "tests/app/game_fixture.h"
#include "tests/support/gl_fixture.h"
#include "tests/world/known_world_fixture.h"
#include "ui/heads_up.h"
#include "units/box_selection.h"
#include "units/unit_meshes.h"
#include "world/minimap.h"
#include "world/world_draw.h"
#include "world/world_mesh.h"

#include <algorithm>
#include <cstdlib>

class CursorBox : public GameTest {};
class Frame : public GameTest {};

namespace {

// Where the current modelview takes a point.
Vector3 transformed(const Vector3& p) {
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    return Vector3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                   m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

struct BoxSpan {
    Vector3 low, high;
};

// The box the cursor transform makes of the unit cube at the floored hovered cell.
BoxSpan cursorBoxSpan(const View& view) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    applyCursorBoxTransform(view);
    Vector3 cell = floorOf(view.hoveredCell);
    Vector3 a = transformed(cell), b = transformed(cell + Vector3(1, 1, 1));
    auto lo = [](float u, float v) { return u < v ? u : v; };
    auto hi = [](float u, float v) { return u > v ? u : v; };
    return {Vector3(lo(a.x, b.x), lo(a.y, b.y), lo(a.z, b.z)),
            Vector3(hi(a.x, b.x), hi(a.y, b.y), hi(a.z, b.z))};
}

void expectSpan(const BoxSpan& span, Vector3 low, Vector3 high) {
    const float e = 1e-4f;
    EXPECT_NEAR(span.low.x, low.x, e);
    EXPECT_NEAR(span.low.y, low.y, e);
    EXPECT_NEAR(span.low.z, low.z, e);
    EXPECT_NEAR(span.high.x, high.x, e);
    EXPECT_NEAR(span.high.y, high.y, e);
    EXPECT_NEAR(span.high.z, high.z, e);
}

} // namespace

TEST_F(CursorBox, CoversTheHoveredCellOrEveryCellOfTheDrag) {
    dragStart = Vector3(-1, -1, -1);
    hoveredCell = Vector3(5, 3, 7);
    expectSpan(cursorBoxSpan(view), Vector3(4.95f, 2.95f, 6.95f), Vector3(6.05f, 4.05f, 8.05f));

    dragStart = Vector3(10, 3, 2);
    hoveredCell = Vector3(4, 3, 6);
    expectSpan(cursorBoxSpan(view), Vector3(3.95f, 2.95f, 1.95f), Vector3(11.05f, 4.05f, 7.05f));

    dragStart = Vector3(4, 1, 6); // the reverse drag covers the same cells
    hoveredCell = Vector3(10, 3.5f, 2);
    expectSpan(cursorBoxSpan(view), Vector3(3.95f, 0.95f, 1.95f), Vector3(11.05f, 4.05f, 7.05f));
}

TEST_F(Frame, InversionTurnsEveryChannelIntoItsComplement) {
    initCamera(camera);
    setCameraStartPose(camera);
    hoveredCell = Vector3(2, 2, 2);

    settings.invertColours = 0;
    drawFrame(game);
    std::vector<uint8_t> plain = readPixels(settings.screenWidth, settings.screenHeight);
    settings.invertColours = -1;
    drawFrame(game);
    std::vector<uint8_t> inverted = readPixels(settings.screenWidth, settings.screenHeight);
    saveTestImage("frame-inverted", inverted, settings.screenWidth, settings.screenHeight);

    size_t mismatches = 0;
    for (size_t i = 0; i < plain.size(); i += 4)
        for (int channel = 0; channel < 3; ++channel)
            if (inverted[i + channel] != 255 - plain[i + channel]) ++mismatches;
    EXPECT_EQ(mismatches, 0u);
    // The clear colour (0.1, 0.3, 0.6) is what most of the frame shows, and its complement after.
    EXPECT_NEAR(plain[0], 26, 1);
    EXPECT_NEAR(inverted[0], 255 - 26, 1);

    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
}

namespace {

int whitePixels(const std::vector<uint8_t>& rgba) {
    int n = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] > 180 && rgba[i + 1] > 180 && rgba[i + 2] > 180;
    return n;
}

// Unit 1 in the middle of the start view, unselected, with a box of view-box coordinates at the origin.
class FrameWithAUnit : public GameTest {
  protected:
    void SetUp() override {
        viewBox = {Vector3(0, 0, 0), Vector3(63, 20, 63)};
        initCamera(camera);
        setCameraStartPose(camera);
        setUpUnitMeshes(unitMeshes, unitRoster);
        resizeRoster(unitRoster, 1);
        unitRoster.slots[1].position = Cell(24, 5, 24);
        unitRoster.slots[1].boxSize = Cell(1, 2, 1);
        dragStart = Vector3(-1, -1, -1);
        hoveredCell = Vector3(-1, -1, -1);
        hoveredUnit = -1;
    }
    int whiteInFrame(const char* picture) {
        drawFrame(game);
        std::vector<uint8_t> pixels = readPixels(settings.screenWidth, settings.screenHeight);
        saveTestImage(picture, pixels, settings.screenWidth, settings.screenHeight);
        return whitePixels(pixels);
    }
};

} // namespace

// The cursor box of the drag is the same in both frames; only the unit's preview box differs.
TEST_F(FrameWithAUnit, ADragPreviewsTheUnitsItWouldSelect) {
    dragStart = Vector3(28, 7, 28); // the reverse of the cursor's corner: the preview orders them
    hoveredCell = Vector3(20, 3.5f, 20);
    int inside = whiteInFrame("frame-drag-preview");
    unitRoster.slots[1].position = Cell(24, 5, 40);
    int outside = whiteInFrame("frame-drag-no-preview");
    EXPECT_GT(inside, outside + 30);
}

// A left drag from a block draws no box of cells (the screen rectangle is what it shows) until the
// layer keys or the wheel move its layer; a middle drag's box is drawn as before. The unit lies outside
// the box, so no preview box changes the count.
TEST_F(FrameWithAUnit, ALeftDragDrawsItsCellBoxOnlyOnceItsLayerMoved) {
    unitRoster.slots[1].position = Cell(24, 5, 40);
    const int plain = whiteInFrame("frame-drag-none");
    dragStart = Vector3(28, 7, 28);
    hoveredCell = Vector3(20, 3.5f, 20);
    game.orders.screenDrag = -1;
    EXPECT_EQ(whiteInFrame("frame-drag-left-unmoved"), plain);
    view.dragLayerMoved = -1;
    EXPECT_GT(whiteInFrame("frame-drag-left-layer-moved"), plain + 30);
    game.orders.screenDrag = 0;
    view.dragLayerMoved = 0;
    EXPECT_GT(whiteInFrame("frame-drag-middle"), plain + 30);
}

TEST_F(FrameWithAUnit, TheHoveredUnitGetsItsBox) {
    int plain = whiteInFrame("frame-no-hover");
    hoveredUnit = 1;
    int hovered = whiteInFrame("frame-unit-hovered");
    EXPECT_GT(hovered, plain + 30);
}

// The frame's lit world over the same world drawn unlit, pixel by pixel, on a flat grass field: the
// texture cancels out, and what is left is the light on a face that looks straight up, the ambient 0.1
// plus the key light's 0.5 / |(-0.25, 0.5, -1)|; the fill light comes from below.
TEST_F(Frame, FlatGroundIsLitByTheAmbientAndTheKeyLightOnly) {
    useKnownWorld(64, 64, 20);
    fillKnown(1, 1, 1, 64, 3, 64, Grass);
    rebuildWorldMesh(worldMesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(64, 20, 64));
    initCamera(camera);
    setCameraStartPose(camera);
    hoveredCell = Vector3(-1, 0, 0); // no cursor box

    drawFrame(game);
    std::vector<uint8_t> lit = readPixels(settings.screenWidth, settings.screenHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    setPerspective(settings.screenWidth, settings.screenHeight, 1, 2048);
    applyCamera(camera);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textures.terrainTexture);
    glColor4ub(255, 255, 255, 255);
    drawWorldOpaque(worldMesh);
    disableMeshArrays();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    std::vector<uint8_t> unlit = readPixels(settings.screenWidth, settings.screenHeight);
    saveTestImage("frame-lit-field", lit, settings.screenWidth, settings.screenHeight);

    std::vector<float> ratios;
    for (size_t i = 0; i < lit.size(); i += 4) {
        const uint8_t* u = &unlit[i];
        bool sky = std::abs(u[0] - 26) + std::abs(u[1] - 77) + std::abs(u[2] - 153) < 6; // the clear colour
        int sum = u[0] + u[1] + u[2];
        if (!sky && sum > 120) ratios.push_back((float)(lit[i] + lit[i + 1] + lit[i + 2]) / sum);
    }
    ASSERT_GT(ratios.size(), lit.size() / 4 / 4) << "the field should fill a good part of the frame";
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    EXPECT_NEAR(ratios[ratios.size() / 2], 0.1f + 0.5f / 1.1456439f, 0.02f);

    releaseKnownWorld();
}

// "Game saved" is drawn as a sixth heads-up line, over its band, and is gone two seconds of view time
// later: the line's rows then show what they showed before the notice.
TEST_F(Frame, ANoticeShowsUnderTheHeadsUpTextForTwoSeconds) {
    initCamera(camera);
    setCameraStartPose(camera);
    const int32_t width = settings.screenWidth, height = settings.screenHeight;
    // The sixth line's rows (counted from the bottom, as GL reads them) over its first 100 pixels.
    const auto sixthLine = [&]() {
        std::vector<uint8_t> pixels = readPixels(width, height), line;
        for (int32_t y = height - 60; y < height - 50; y++)
            line.insert(line.end(), pixels.begin() + 4 * y * width, pixels.begin() + 4 * (y * width + 100));
        return line;
    };
    drawFrame(game);
    const std::vector<uint8_t> without = sixthLine();
    game.files.notice = "Game saved";
    game.files.noticeAtMs = game.clock.viewMs;
    drawFrame(game);
    const std::vector<uint8_t> with = sixthLine();
    EXPECT_FALSE(with == without) << "no notice drawn";
    EXPECT_NE(std::count(with.begin(), with.end(), 255), 0) << "no white glyph in the line";
    game.clock.viewMs += noticeShownMs;
    drawFrame(game);
    EXPECT_TRUE(sixthLine() == without) << "the notice outlived its two seconds";
}

// At 2x in an 800 x 600 window, with two units selected, in each of the four corners: both health bars
// are drawn twice as large where picking finds them (88 x 16 from row 88, inside the window), and
// the minimap's frame shows on all four sides, inside the window. A part that ran off the window's
// edge would lose bar pixels or a side of the frame.
TEST_F(FrameWithAUnit, TheHudAt2xFitsAn800x600Window) {
    ASSERT_EQ(settings.screenWidth, 800);
    ASSERT_EQ(settings.screenHeight, 600);
    resizeRoster(unitRoster, 2);
    unitRoster.slots[2] = unitRoster.slots[1];
    unitRoster.slots[2].position = Cell(30, 5, 24);
    for (int32_t id : {1, 2}) {
        unitRoster.slots[id].health = unitRoster.slots[id].maxHealth = 100;
        setSelected(game.view.selection, id, -1);
    }
    settings.hudScale = 200;
    for (int32_t corner : {0, 1, 2, 3}) {
        settings.minimapCorner = corner;
        drawFrame(game);
        const std::vector<uint8_t> pixels = readPixels(800, 600);
        saveTestImage("frame-hud-2x-corner-" + std::to_string(corner), pixels, 800, 600);
        // Rows from the top, as the pointer counts them; GL reads them from the bottom.
        const auto at = [&](int x, int y) { return &pixels[((size_t)(599 - y) * 800 + x) * 4]; };
        int green = 0, left = 800, right = -1, top = 600, bottom = -1;
        for (int y = 0; y < 200; y++)
            for (int x = 500; x < 800; x++) {
                const uint8_t* p = at(x, y);
                if (p[0] != 0 || p[1] != 192 || p[2] != 0) continue;
                green++;
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
            }
        // The rasteriser may give an edge that falls on a pixel boundary to either side: a pixel's slack.
        EXPECT_GE(green, 2 * 87 * 15) << "corner " << corner;
        EXPECT_LE(green, 2 * 88 * 16) << "corner " << corner;
        EXPECT_NEAR(left, 608, 1) << "corner " << corner;
        EXPECT_NEAR(right, 791, 1) << "corner " << corner;
        EXPECT_NEAR(top, 88, 1) << "corner " << corner;
        EXPECT_NEAR(bottom, 103, 1) << "corner " << corner;

        const Vector3 m = minimapCentreIn(camera, 800, 600, minimapPlace(settings));
        for (const Vector3& side :
             {Vector3(-1.04f, 0, 0), Vector3(1.04f, 0, 0), Vector3(0, 0, -1.04f), Vector3(0, 0, 1.04f)}) {
            const ScreenPoint p = projectToWindow(camera, 800, 600, m + side);
            const int x = (int)p.x, y = (int)p.y;
            ASSERT_TRUE(p.inFront && x >= 1 && y >= 1 && x < 799 && y < 599)
                << x << ", " << y << " corner " << corner;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const uint8_t* q = at(x + dx, y + dy);
                    found =
                        std::abs(q[0] - 200) <= 2 && std::abs(q[1] - 200) <= 2 && std::abs(q[2] - 190) <= 2;
                }
            EXPECT_TRUE(found) << "no minimap frame at " << x << ", " << y << " corner " << corner;
        }
    }
}
