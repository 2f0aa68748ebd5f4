// The world mesh's two passes in a real window: what they draw and the GL state they hand on.
#include "world/world_draw.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "sim/grid.h"
#include "tests/support/gl_fixture.h"
#include "tests/world/known_world_fixture.h"

namespace {

const int width = 800, height = 600;

const uint8_t* pixelAt(const std::vector<uint8_t>& rgba, int x, int y) {
    return &rgba[((size_t)y * width + x) * 4];
}

// A 16 x 16 box seen from straight above over the black clear colour, depth cleared to 1: box cell
// (x, y, z) covers pixels x 50x..50x+50 and rows 600-37.5(z+1)..600-37.5z, whatever its height.
void lookStraightDown() {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 16, -16, 0, -100, 100); // box x to the right, box z downwards
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90, 1, 0, 0); // look down -y: (x, y, z) -> (x, -z, y)
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void endLookingDown() {
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_ONE, GL_ZERO);
    glLoadIdentity();
}

} // namespace

// A grass block and a water block seen from straight above; the opaque pass in red, the translucent
// one in half-transparent blue over the black clear colour. Back faces are culled, so the top faces
// must wind counter-clockwise to show at all.
TEST(WorldDrawGl, PassesDrawTheirGroupsAndHandOnTheArrayState) {
    useKnownWorld(16, 16, 12);
    setKnown(knownTestWorld(), 3, 2, 3, Grass);
    setKnown(knownTestWorld(), 8, 2, 3, Water);
    WorldMesh mesh;
    constructWorldMesh(mesh);
    rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
    ASSERT_EQ(mesh.opaqueFaceCount, 6);

    lookStraightDown();

    glColor4ub(255, 0, 0, 255);
    drawWorldOpaque(mesh);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY) && glIsEnabled(GL_NORMAL_ARRAY) &&
                glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    glColor4ub(0, 0, 255, 128);
    drawWorldTranslucent(mesh);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY) || glIsEnabled(GL_NORMAL_ARRAY) ||
                 glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    std::vector<uint8_t> rgba = readPixels(width, height);
    saveTestImage("world_draw_passes", rgba, width, height);
    // Box cell (2, 1, 2) covers pixels x 100..150, rows 487..525; the water cell is five cells right.
    const uint8_t* grass = pixelAt(rgba, 125, 506);
    const uint8_t* water = pixelAt(rgba, 375, 506);
    const uint8_t* empty = pixelAt(rgba, 600, 300);
    EXPECT_EQ(grass[0], 255);
    EXPECT_EQ(grass[2], 0);
    EXPECT_EQ(water[0], 0);
    EXPECT_NEAR(water[2], 128, 2); // blended half-way over black
    EXPECT_EQ(empty[0] | empty[1] | empty[2], 0);

    endLookingDown();
    destroyWorldMesh(mesh);
    releaseKnownWorld();
}

// Two water cells one above the other: the translucent pass writes no depth, so the farther one still
// shows through the nearer whichever is drawn first, and the depth buffer stays as cleared.
TEST(WorldDrawGl, TranslucentFacesBehindTranslucentFacesStillShow) {
    useKnownWorld(16, 16, 12);
    setKnown(knownTestWorld(), 3, 2, 3, Water);
    setKnown(knownTestWorld(), 3, 6, 3, Water);
    setKnown(knownTestWorld(), 8, 6, 3, Water);
    WorldMesh mesh;
    constructWorldMesh(mesh);
    rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
    lookStraightDown();
    drawWorldOpaque(mesh);
    glColor4ub(0, 0, 255, 128);
    drawWorldTranslucent(mesh);
    std::vector<uint8_t> rgba = readPixels(width, height);
    GLfloat depth = 0;
    glReadPixels(125, 506, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    endLookingDown();

    EXPECT_EQ(depth, 1.0f);
    EXPECT_NEAR(pixelAt(rgba, 375, 506)[2], 128, 2);                   // one layer
    EXPECT_NEAR(pixelAt(rgba, 125, 506)[2], 128 + 127 * 128 / 255, 3); // a layer over a layer
    destroyWorldMesh(mesh);
    releaseKnownWorld();
}

TEST(WorldDrawGl, EmptyMeshDrawsNothing) {
    WorldMesh mesh;
    constructWorldMesh(mesh);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    drawWorldOpaque(mesh);
    drawWorldTranslucent(mesh);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    std::vector<uint8_t> rgba = readPixels(width, height);
    for (size_t i = 0; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i] | rgba[i + 1] | rgba[i + 2], 0) << i / 4;
    destroyWorldMesh(mesh);
}

// A fog layer over a stone floor, seen from above, goes out as its quads lying on the floor: untextured,
// unlit, in the fog tile's colour blended over the floor (drawn in the current colour, no texture being
// bound), in front of the floor they share a plane with; and the pass hands texturing and the current
// colour back as it found them.
TEST(WorldDrawGl, FogIsDrawnFlatInTheFogTilesColourOnTheGroundItCovers) {
    useKnownWorld(16, 16, 12);
    for (int x = 1; x <= 16; ++x)
        for (int z = 1; z <= 16; ++z) {
            setKnown(knownTestWorld(), x, 2, z, Stone);
            setKnown(knownTestWorld(), x, 3, z, Fog);
        }
    WorldMesh mesh;
    constructWorldMesh(mesh);
    mesh.smoothTerrain = 0;
    rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
    ASSERT_EQ(mesh.fogFaceCount, 256); // one face per fog cell, on the floor
    ASSERT_NE(mesh.fogQuads.indices, nullptr);

    lookStraightDown();
    glEnable(GL_TEXTURE_2D); // no texture bound: texturing has no effect, but its state must survive
    glColor4ub(10, 20, 30, 40);
    drawWorldOpaque(mesh);
    drawWorldTranslucent(mesh);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_NEAR(colour[0] * 255, 10, 0.5);
    EXPECT_NEAR(colour[3] * 255, 40, 0.5);
    glDisable(GL_TEXTURE_2D);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    std::vector<uint8_t> rgba = readPixels(width, height);
    endLookingDown();

    // One layer of fog over the floor's (10, 20, 30).
    const int floor[3] = {10, 20, 30};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(pixelAt(rgba, 400, 300)[k],
                    (fogTileColour[k] * fogTileColour[3] + floor[k] * (255 - fogTileColour[3])) / 255.0, 2)
            << k;
    destroyWorldMesh(mesh);
    freeGrid(testKnownGrid());
}
