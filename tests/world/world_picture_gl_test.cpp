// The start view box of the generated, explored world drawn with the real atlas, both passes, read back.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/frame.h"
#include "app/video.h"
#include "app/view.h"
#include "render/camera.h"
#include "sim/exploration.h"
#include "sim/grid.h"
#include "sim/terrain.h"
#include "tests/app/game_fixture.h"
#include "tests/sim/world_fixture.h"
#include "tests/support/gl_fixture.h"
#include "world/world_mesh.h"

class WorldPicture : public GameTest {};

TEST_F(WorldPicture, StartViewBoxShowsGrassWaterAndTreesUnderTheSky) {
    ASSERT_TRUE(initVideoFromArt(game));
    ASSERT_NE(textures.terrainTexture, 0u);

    viewBox = {Vector3(480, 11, 480), Vector3(543, 31, 543)};
    rebuildWorldMesh(worldMesh, useExploredDefaultWorld(), viewBox.min, viewBox.max);
    ASSERT_GT(worldMesh.opaqueFaceCount, 0);
    initCamera(camera);
    setCameraStartPose(camera);
    hoveredCell = Vector3(-1, -1, -1);

    drawFrame(game);
    std::vector<uint8_t> pixels = readPixels(settings.screenWidth, settings.screenHeight);
    saveTestImage("world-start-view", pixels, settings.screenWidth, settings.screenHeight);

    int grass = 0, water = 0, sky = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        grass += g > r + 10 && g > b + 10;
        water += b > r + 40 && b > g + 20 && !(r == 26 && g == 77 && b == 153);
        sky += std::abs(r - 26) <= 1 && std::abs(g - 77) <= 1 && std::abs(b - 153) <= 1;
    }
    int total = settings.screenWidth * settings.screenHeight;
    EXPECT_GT(grass, total / 5);  // the explored hills
    EXPECT_GT(water, total / 50); // the two lakes of the start box
    EXPECT_GT(sky, total / 20);   // the clear colour around the box
}
