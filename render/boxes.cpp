// render/boxes.cpp — wire and solid unit boxes.
#include "render/boxes.h"

#include <GL/gl.h>

void drawWireBox(const Vector3& corner) {
    float x = corner.x, y = corner.y, z = corner.z;
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    // Smoothed lines carry their edge coverage in alpha, so without blending they would not look
    // smooth. The blend function is whatever the caller has set.
    glEnable(GL_BLEND);
    const float edges[12][6] = {
        // along z
        {x, y, z, x, y, z + 1},
        {x + 1, y, z, x + 1, y, z + 1},
        {x, y + 1, z, x, y + 1, z + 1},
        {x + 1, y + 1, z, x + 1, y + 1, z + 1},
        // along y
        {x, y, z, x, y + 1, z},
        {x + 1, y, z, x + 1, y + 1, z},
        {x, y, z + 1, x, y + 1, z + 1},
        {x + 1, y, z + 1, x + 1, y + 1, z + 1},
        // along x
        {x, y, z, x + 1, y, z},
        {x, y + 1, z, x + 1, y + 1, z},
        {x, y, z + 1, x + 1, y, z + 1},
        {x, y + 1, z + 1, x + 1, y + 1, z + 1},
    };
    glBegin(GL_LINES);
    for (const auto& e : edges) {
        glVertex3f(e[0], e[1], e[2]);
        glVertex3f(e[3], e[4], e[5]);
    }
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
}

void drawSolidBox(const Vector3& corner) {
    float x = corner.x, y = corner.y, z = corner.z;
    glDisable(GL_CULL_FACE); // seen from inside, the far faces must show too
    glBegin(GL_QUADS);
    // Both faces of a pair list their corners in the same turning order, so with culling on, one
    // of the two would vanish from any viewpoint.
    for (float zz : {z, z + 1}) {
        glVertex3f(x, y, zz);
        glVertex3f(x + 1, y, zz);
        glVertex3f(x + 1, y + 1, zz);
        glVertex3f(x, y + 1, zz);
    }
    for (float xx : {x, x + 1}) {
        glVertex3f(xx, y, z);
        glVertex3f(xx, y + 1, z);
        glVertex3f(xx, y + 1, z + 1);
        glVertex3f(xx, y, z + 1);
    }
    for (float yy : {y, y + 1}) {
        glVertex3f(x, yy, z);
        glVertex3f(x, yy, z + 1);
        glVertex3f(x + 1, yy, z + 1);
        glVertex3f(x + 1, yy, z);
    }
    glEnd();
    glEnable(GL_CULL_FACE);
}

void stretchUnitCube(const Vector3& corner, const Vector3& size) {
    // GL applies the last call to a vertex first: corner to the origin, then scale, then out to
    // the widened corner. With corner.x = 10 and size.x = 2, x = 10 lands on 9.95 and x = 11 on
    // 12.05. The current matrix stays changed, so callers must save and restore it themselves.
    glTranslatef(corner.x - 0.05f, corner.y - 0.05f, corner.z - 0.05f);
    glScalef(size.x + 0.1f, size.y + 0.1f, size.z + 0.1f);
    glTranslatef(-corner.x, -corner.y, -corner.z);
}
