// drawMesh in a real window: one call draws the whole mesh and leaves no client array enabled.
#include "render/mesh.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "tests/support/gl_fixture.h"

// The unit-body cylinder seen along -z: with back faces culled only its zTo cap, which must face +z,
// covers the centre of the window.
TEST(MeshGl, DrawsTheCylinderCapTowardsTheViewer) {
    const int width = 800, height = 600;
    Mesh body;
    constructMesh(body);
    buildCylinder(body, 0.4f, 0, 2, 8, 8);

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    glColor4ub(0, 255, 0, 255);
    drawMesh(body);
    glDisable(GL_CULL_FACE);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY) || glIsEnabled(GL_NORMAL_ARRAY) ||
                 glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    std::vector<uint8_t> rgba = readPixels(width, height);
    const uint8_t* centre = &rgba[((size_t)(height / 2) * width + width / 2) * 4];
    const uint8_t* corner = &rgba[((size_t)10 * width + 10) * 4];
    EXPECT_EQ(centre[1], 255);
    EXPECT_EQ(corner[1], 0);

    // Flipped, the zTo cap (index positions 336..353) faces away like the zFrom cap: the centre stays clear.
    flipTriangles(body, 336, 6);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    drawMesh(body);
    glDisable(GL_CULL_FACE);
    rgba = readPixels(width, height);
    EXPECT_EQ(rgba[((size_t)(height / 2) * width + width / 2) * 4 + 1], 0);
    destroyMesh(body);
}
