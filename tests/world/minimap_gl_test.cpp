// The minimap model in a real GL context: the units' dots in their colours and the view marker, both in
// sight over unexplored land, whose relief stands at the world's full height above the view's layer.
#include "world/minimap.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "render/projection.h"
#include "render/texture.h"
#include "tests/support/gl_fixture.h"
#include "tests/sim/world_fixture.h"

namespace {

constexpr int screenWidth = 800, screenHeight = 600;

// Where the GL matrices as the model left them put point p: window pixels from the bottom-left.
void project(const Vector3& p, int& x, int& y) {
    GLdouble model[16], projection[16], wx, wy, wz;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(p.x, p.y, p.z, model, projection, viewport, &wx, &wy, &wz);
    x = (int)wx;
    y = (int)wy;
}

bool near(const uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
}

} // namespace

TEST(MinimapPicture, DotsAndTheViewMarkerShowOverTheUnexploredRelief) {
    World& world = useDefaultWorld(); // nothing explored: the relief is at full height everywhere
    MinimapImage image = {{}, 0, 0, 0, 0};
    Mesh lowDetailTerrain;
    constructMesh(lowDetailTerrain);
    buildMinimap(image, lowDetailTerrain, world, 0.25f);
    ASSERT_EQ(image.width, 256);
    GLuint texture = textureFromPixels(reinterpret_cast<const uint8_t*>(image.words.data()), 256, 256);

    Camera camera;
    initCamera(camera);
    setCameraStartPose(camera);
    const Vector3 viewOrigin(480, 11, 480);
    const std::vector<MinimapDot> dots = {{Vector3(504, 18, 520), -1}, {Vector3(300, 20, 700), 0}};
    glClearColor(0.1f, 0.3f, 0.6f, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    setPerspective(screenWidth, screenHeight, nearPlane, farPlane);
    drawMinimapModel(camera, screenWidth, screenHeight, viewOrigin, texture, lowDetailTerrain, dots);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    std::vector<uint8_t> pixels = readPixels(screenWidth, screenHeight);
    saveTestImage("minimap-model", pixels, screenWidth, screenHeight);
    auto at = [&](int x, int y) { return &pixels[((size_t)y * screenWidth + x) * 4]; };

    const Vector3 m = minimapCentreIn(camera, screenWidth, screenHeight);
    int x, y;
    project(minimapPointOf(m, Vector3(504.5f, 18, 520.5f)), x, y);
    EXPECT_TRUE(near(at(x, y), 170, 255, 255)) << "the selected unit's light dot at " << x << ", " << y;
    project(minimapPointOf(m, Vector3(300.5f, 20, 700.5f)), x, y);
    EXPECT_TRUE(near(at(x, y), 40, 90, 255)) << "the other unit's blue dot at " << x << ", " << y;
    // Each dot is at least 3 x 3 pixels, so that a unit can be found on the map.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            EXPECT_TRUE(near(at(x + dx, y + dy), 40, 90, 255)) << "the blue dot lacks " << dx << ", " << dy;
    // The relief itself is black there (unexplored) and hides nothing of either.
    project(minimapPointOf(m, Vector3(200, 40, 200)), x, y);
    EXPECT_LT(at(x, y)[0] + at(x, y)[1] + at(x, y)[2], 30);

    // The marker's white edges: along its bottom edge from the view origin along x, 64 cells.
    int white = 0;
    for (int k = 4; k < 60; k += 8) {
        project(minimapPointOf(m, viewOrigin + Vector3((float)k, 0, 0)), x, y);
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx) found = near(at(x + dx, y + dy), 255, 255, 255);
        white += found;
    }
    EXPECT_GE(white, 5) << "the marker's edge is hidden";

    // The frame: its light grey shows just outside each side's middle, and all of it is in the window.
    const Vector3 sideMiddles[4] = {m + Vector3(-1.04f, 0, 0), m + Vector3(1.04f, 0, 0), m + Vector3(0, 0, -1.04f),
                                    m + Vector3(0, 0, 1.04f)};
    for (const Vector3& p : sideMiddles) {
        project(p, x, y);
        ASSERT_TRUE(x >= 1 && y >= 1 && x < screenWidth - 1 && y < screenHeight - 1) << x << ", " << y;
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx) found = near(at(x + dx, y + dy), 200, 200, 190);
        EXPECT_TRUE(found) << "no frame at " << x << ", " << y;
    }
    glDeleteTextures(1, &texture);
    destroyMesh(lowDetailTerrain);
}
