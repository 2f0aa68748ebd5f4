// Unit bodies in a real GL context: their geometry through GL's feedback mode.
#include "units/unit_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "render/camera.h"
#include "sim/unit.h"
#include "tests/sim/unit_world_fixture.h"
#include "tests/support/gl_fixture.h"
#include "units/unit_meshes.h"

namespace {

constexpr int32_t screenWidth = 800, screenHeight = 600; // the test window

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
Drawn feedbackOfUnits(const UnitRoster& roster, const Selection& selection, const UnitMeshes& unitMeshes,
                      const Vector3& viewMin, const Vector3& viewMax, int32_t nowMs) {
    Camera camera;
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
    drawUnits(roster, selection, unitMeshes, camera, viewMin, viewMax, nowMs);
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
    OwnedRoster unitRoster;
    OwnedUnitMeshes unitMeshes;
    Selection selection;
    void SetUp() override {
        setUpUnitMeshes(unitMeshes, unitRoster);
        resizeRoster(unitRoster, 2);
        for (int i = 1; i <= 2; ++i) {
            unitRoster.slots[i].boxSize = Cell(1, 2, 1);
            unitRoster.slots[i].maxHealth = 100;
        }
        unitRoster.slots[1].health = 90;
        unitRoster.slots[2].health = 80;
    }
    Unit& unit(int i) { return unitRoster.slots[i]; }
};

} // namespace

TEST_F(UnitsOnScreen, ASteppingUnitIsDrawnBetweenItsCellsWithItsBox) {
    unit(2).position = Cell(200, 200, 200); // outside the box
    Unit& u = unit(1);
    u.previousPosition = Cell(10, 5, 10);
    u.position = Cell(11, 5, 10);
    u.stepStartMs = 1000;
    u.stepEndMs = 1100;
    setSelected(selection, 1, -1);
    Drawn halfway =
        feedbackOfUnits(unitRoster, selection, unitMeshes, Vector3(0, 0, 0), Vector3(63, 20, 63), 1050);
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
    Drawn quarter =
        feedbackOfUnits(unitRoster, selection, unitMeshes, Vector3(0, 0, 0), Vector3(63, 20, 63), 1025);
    EXPECT_NEAR(quarter.polygons.low[0], 10.35f, e);
    EXPECT_NEAR(quarter.lines.low[0], 10.2f, e);

    // The step is over at its end time; a zero-length step never interpolates.
    Drawn arrived =
        feedbackOfUnits(unitRoster, selection, unitMeshes, Vector3(0, 0, 0), Vector3(63, 20, 63), 1100);
    EXPECT_NEAR(arrived.lines.low[0], 10.95f, e);
    u.stepEndMs = u.stepStartMs;
    Drawn still =
        feedbackOfUnits(unitRoster, selection, unitMeshes, Vector3(0, 0, 0), Vector3(63, 20, 63), 0);
    EXPECT_NEAR(still.lines.low[0], 10.95f, e);

    // View-box coordinates: the same unit with the box's min corner at (4, 2, 0).
    Drawn shifted =
        feedbackOfUnits(unitRoster, selection, unitMeshes, Vector3(4, 2, 0), Vector3(67, 22, 63), 1100);
    EXPECT_NEAR(shifted.lines.low[0], 6.95f, e);
    EXPECT_NEAR(shifted.lines.low[1], 2.95f, e);
}

TEST_F(UnitsOnScreen, AUnitWhoseNewCellLeftTheViewIsNotDrawn) {
    unit(2).position = Cell(-50, 0, 0);
    Unit& u = unit(1);
    u.previousPosition = Cell(63, 5, 10);
    u.position = Cell(64, 5, 10); // just past the max corner; drawn it would still be half inside
    u.stepStartMs = 0;
    u.stepEndMs = 100;
    setSelected(selection, 1, -1);
    Drawn drawn =
        feedbackOfUnits(unitRoster, selection, unitMeshes, Vector3(0, 0, 0), Vector3(63, 20, 63), 10);
    EXPECT_EQ(drawn.polygons.vertices, 0);
    EXPECT_EQ(drawn.lines.vertices, 0);
    u.position = Cell(63, 5, 10); // on the max corner it is drawn
    EXPECT_GT(feedbackOfUnits(unitRoster, selection, unitMeshes, Vector3(0, 0, 0), Vector3(63, 20, 63), 10)
                  .polygons.vertices,
              0);
}
