// The window and its projections in a real GL context.
#include "app/video.h"

#include <SDL.h>
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <cmath>

#include "tests/support/gl_fixture.h"

namespace {

// Vertical field of view, in degrees, of the perspective matrix GL holds now.
double projectionFieldOfView() {
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    return std::atan(1.0 / m[5]) * 2 * 180 / 3.14159265358979;
}

class VideoTest : public testing::Test {
  protected:
    void TearDown() override {
        screenWidth = 800;
        screenHeight = 600;
        initVideo();
    }
};

} // namespace

TEST_F(VideoTest, InitVideoOpensTheCaptionedWindowAtTheGrantedSize) {
    struct Case {
        int width, height;
        double degrees;
    } cases[] = {{480, 640, 57.8224}, {800, 600, 45}, {700, 700, 45}}; // within a 1024 x 768 screen
    for (auto c : cases) {
        screenWidth = c.width;
        screenHeight = c.height;
        initVideo();
        SDL_Surface* surface = SDL_GetVideoSurface();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(screenWidth, surface->w);
        EXPECT_EQ(screenHeight, surface->h);

        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], screenWidth);
        EXPECT_EQ(viewport[3], screenHeight);
        EXPECT_NEAR(projectionFieldOfView(), c.degrees, 1e-3);

        GLint mode;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_PROJECTION);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    }
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_STREQ(title, "~NameHere~");
}

TEST_F(VideoTest, Ortho2DMapsPixelsWithTheOriginBottomLeft) {
    setOrtho2D();
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColor4ub(255, 0, 0, 255);
    glBegin(GL_QUADS); // the bottom-left 10 x 20 pixels
    glVertex2i(0, 0);
    glVertex2i(10, 0);
    glVertex2i(10, 20);
    glVertex2i(0, 20);
    glEnd();
    std::vector<uint8_t> pixels = readPixels(screenWidth, screenHeight);
    auto red = [&](int x, int y) { return pixels[((size_t)y * screenWidth + x) * 4]; };
    EXPECT_EQ(red(0, 0), 255);
    EXPECT_EQ(red(9, 19), 255);
    EXPECT_EQ(red(10, 0), 0);
    EXPECT_EQ(red(0, 20), 0);
}
