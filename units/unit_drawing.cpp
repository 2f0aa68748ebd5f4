// units/unit_drawing.cpp — unit bodies with their selection boxes.
#include "units/unit_drawing.h"

#include <GL/gl.h>

#include "geometry/game_time.h"
#include "render/boxes.h"
#include "render/camera.h"
#include "render/mesh.h"
#include "units/unit_meshes.h"

// ---------------------------------------------------------------------------------------------------
// Units in the view
// ---------------------------------------------------------------------------------------------------

Vector3 drawnUnitPosition(const Unit& unit, int32_t nowMs) {
    const int32_t span = gameMsBetween(unit.stepStartMs, unit.stepEndMs);
    // This return also guards the division below: a step of zero length has no fraction to
    // compute.
    if (gameMsBetween(unit.stepEndMs, nowMs) >= 0 || span == 0) return cellVector(unit.position);
    // With a step from 1000 to 1400 ms and nowMs at 1100, f is 0.25: three quarters previous cell,
    // one quarter current.
    float f = (float)gameMsBetween(unit.stepStartMs, nowMs) / (float)span;
    return cellVector(unit.previousPosition) * (1 - f) + cellVector(unit.position) * f;
}

void drawUnitWireBox(const Unit& unit, const Vector3& p) {
    glPushMatrix();
    stretchUnitCube(p, cellVector(unit.boxSize));
    drawWireBox(p);
    glPopMatrix();
}

void drawUnits(const UnitRoster& roster, const Selection& selection, const UnitMeshes& unitMeshes,
               const Camera& camera, const Vector3& viewMin, const Vector3& viewMax, int32_t nowMs) {
    applyCamera(camera);
    // Slot ids start at 1, and the same index looks up the selection.
    for (int32_t i = 1; i <= roster.last; ++i) {
        const Unit& unit = roster.slots[i];
        // Visibility goes by the current cell: a unit stepping out of the box vanishes at once.
        if (!unitInView(unit, viewMin, viewMax)) continue;
        // World to view-box coordinates: a body at x 12.5 with viewMin.x 10 is drawn at 2.5.
        Vector3 p = drawnUnitPosition(unit, nowMs) - viewMin;
        glPushMatrix();
        glTranslated(p.x, p.y, p.z);
        // Set again for each unit, because a selected one before it leaves cyan as the current
        // colour.
        glColor4ub(32, 64, 255, 255);
        drawMesh(unitMeshes.meshes[unit.meshIndex]);
        // The body's translation must be gone before the box is drawn, since drawUnitWireBox is
        // given p itself and would otherwise be shifted twice.
        glPopMatrix();
        if (isSelected(selection, i)) {
            glColor4ub(0, 255, 255, 255);
            drawUnitWireBox(unit, p);
        }
    }
}
