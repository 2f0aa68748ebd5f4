// The window and its projections in a real GL context.
#include "app/video.h"
#include "tests/app/game_fixture.h"
#include "tests/sim/unit_world_fixture.h"

#include <SDL.h>
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

#include "tests/support/gl_fixture.h"
#include "world/minimap.h"

namespace {

// Vertical field of view, in degrees, of the perspective matrix GL holds now.
double projectionFieldOfView() {
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    return std::atan(1.0 / m[5]) * 2 * 180 / 3.14159265358979;
}

class VideoTest : public GameTest {
  protected:
    void TearDown() override {
        settings.screenWidth = 800;
        settings.screenHeight = 600;
        initVideo(game);
    }
};

} // namespace

TEST_F(VideoTest, InitVideoOpensTheCaptionedWindowAtTheGrantedSize) {
    struct Case {
        int width, height;
        double degrees;
    } cases[] = {{480, 640, 57.8224}, {800, 600, 45}, {700, 700, 45}}; // within a 1024 x 768 screen
    for (auto c : cases) {
        settings.screenWidth = c.width;
        settings.screenHeight = c.height;
        initVideo(game);
        SDL_Surface* surface = SDL_GetVideoSurface();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(settings.screenWidth, surface->w);
        EXPECT_EQ(settings.screenHeight, surface->h);

        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], settings.screenWidth);
        EXPECT_EQ(viewport[3], settings.screenHeight);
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

// A new window gets no button-up for a button let go while it was made: the drags end with it, as a
// release would end them, and no box selection is made.
TEST_F(VideoTest, ANewWindowEndsTheDragsAndHeldKeys) {
    useUnits(unitRoster, 1);
    unitRoster.slots[1].position =
        Cell((int)viewBox.min.x + 2, (int)viewBox.min.y + 2, (int)viewBox.min.z + 2);
    dragStart = Vector3(1, 1, 1);
    game.orders.screenDrag = -1;
    hoveredCell = Vector3(3, 3, 3); // a box round unit 1
    panDragActive = -1;
    keyTable[SDLK_LEFT] = -1;
    initVideo(game);
    EXPECT_TRUE(dragStart == Vector3(-1, -1, -1));
    EXPECT_EQ(game.orders.screenDrag, 0);
    EXPECT_EQ(panDragActive, 0);
    EXPECT_EQ(keyTable[SDLK_LEFT], 0);
    EXPECT_EQ(selectedOf(1), 0);
}

TEST_F(VideoTest, Ortho2DMapsPixelsWithTheOriginBottomLeft) {
    setOrtho2D(settings.screenWidth, settings.screenHeight);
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
    std::vector<uint8_t> pixels = readPixels(settings.screenWidth, settings.screenHeight);
    auto red = [&](int x, int y) { return pixels[((size_t)y * settings.screenWidth + x) * 4]; };
    EXPECT_EQ(red(0, 0), 255);
    EXPECT_EQ(red(9, 19), 255);
    EXPECT_EQ(red(10, 0), 0);
    EXPECT_EQ(red(0, 20), 0);
}

// The minimap image is made once per game, but every initVideo may bring a new context: the texture
// must be made again from the image each time, and the names it supersedes must not pile up.
TEST_F(VideoTest, EveryInitVideoRemakesTheMinimapAndFontTexturesAndDropsTheOldNames) {
    MinimapImage& minimapImage = game.minimap.image;
    minimapImage.width = minimapImage.height = 256;
    minimapImage.words.assign(256 * 256 + 1, 0);
    for (size_t i = 0; i < 256 * 256; ++i)
        minimapImage.words[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
    std::vector<GLuint> superseded;
    for (int run = 0; run < 3; ++run) {
        if (run == 1) settings.screenWidth = 640, settings.screenHeight = 480; // a resize
        initVideo(game);
        for (GLuint old : superseded) {
            if (old != textures.fontTexture && old != textures.terrainTexture && old != textures.faceTexture && old != textures.minimapTexture) {
                EXPECT_FALSE(glIsTexture(old)) << "texture " << old << " was left behind";
            }
        }
        ASSERT_NE(textures.fontTexture, 0u) << "run " << run;
        ASSERT_NE(textures.minimapTexture, 0u) << "run " << run;
        glBindTexture(GL_TEXTURE_2D, textures.minimapTexture);
        std::vector<uint32_t> texels(256 * 256);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_TRUE(std::equal(texels.begin(), texels.end(), minimapImage.words.begin())) << "run " << run;
        superseded = {textures.fontTexture, textures.terrainTexture, textures.faceTexture, textures.minimapTexture};
    }
    minimapImage = MinimapImage{};
    initVideo(game);
    EXPECT_EQ(textures.minimapTexture, 0u) << "no image, no texture";
}
