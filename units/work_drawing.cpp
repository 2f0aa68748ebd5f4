// units/work_drawing.cpp — marks and ghost blocks.
#include "units/work_drawing.h"

#include <GL/gl.h>

#include "render/boxes.h"

// ---------------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------------

namespace {

// A box 0.05 larger than the cell on every side, so that its faces do not fight the block's own; filled
// at `fill` alpha without writing depth, edged at full alpha where in sight.
void drawTranslucentBox(const Vector3& corner, GLubyte r, GLubyte g, GLubyte b, GLubyte fill) {
    glPushMatrix();
    stretchUnitCube(corner, Vector3(1, 1, 1));
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glColor4ub(r, g, b, fill);
    drawSolidBox(corner);
    glDepthMask(GL_TRUE);
    glColor4ub(r, g, b, 255);
    drawWireBox(corner);
    glDisable(GL_BLEND);
    glPopMatrix();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool cellInView(const Cell& c, const Vector3& viewMin, const Vector3& viewMax) {
    const Vector3 p = cellVector(c);
    return p.x >= viewMin.x && p.y >= viewMin.y && p.z >= viewMin.z && p.x <= viewMax.x && p.y <= viewMax.y &&
           p.z <= viewMax.z;
}

void drawWorkMarks(const WorkState& work, int32_t side, const Vector3& viewMin, const Vector3& viewMax) {
    for (const WorkMark& m : work.marks) {
        if (m.side != side || !cellInView(m.cell, viewMin, viewMax)) continue;
        drawTranslucentBox(cellVector(m.cell) - viewMin, 255, 176, 0, m.placing ? 48 : 96);
    }
}

void drawGhostBlocks(const std::vector<GhostBlock>& ghost, const Vector3& viewMin, const Vector3& viewMax) {
    for (const GhostBlock& g : ghost) {
        if (!cellInView(g.cell, viewMin, viewMax)) continue;
        drawTranslucentBox(cellVector(g.cell) - viewMin, 255, g.placeable ? 255 : 40, g.placeable ? 255 : 40, 72);
    }
}
