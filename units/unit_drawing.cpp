// units/unit_drawing.cpp — unit bodies with their selection boxes, and the heads-up overlay.
#include "units/unit_drawing.h"

#include <GL/gl.h>

#include "geometry/game_time.h"
#include "render/boxes.h"
#include "render/camera.h"
#include "render/mesh.h"
#include "render/screen.h"
#include "render/texture.h"

// ---------------------------------------------------------------------------------------------------
// Units in the view
// ---------------------------------------------------------------------------------------------------

Vector3 drawnUnitPosition(const Unit& unit, int32_t nowMs) {
    const int32_t span = gameMsBetween(unit.stepStartMs, unit.stepEndMs);
    if (gameMsBetween(unit.stepEndMs, nowMs) >= 0 || span == 0) return unit.position;
    float f = (float)gameMsBetween(unit.stepStartMs, nowMs) / (float)span;
    return unit.previousPosition * (1 - f) + unit.position * f;
}

void drawUnitWireBox(const Unit& unit, const Vector3& p) {
    glPushMatrix();
    stretchUnitCube(p, unit.boxSize);
    drawWireBox(p);
    glPopMatrix();
}

void drawUnits(const Vector3& viewMin, const Vector3& viewMax, int32_t nowMs) {
    applyCamera(camera);
    for (int32_t i = 1; i <= unitRoster.last; ++i) {
        const Unit& unit = unitRoster.slots[i];
        // Visibility goes by the current cell: a unit stepping out of the box vanishes at once.
        if (!unitInView(unit, viewMin, viewMax)) continue;
        Vector3 p = drawnUnitPosition(unit, nowMs) - viewMin;
        glPushMatrix();
        glTranslated(p.x, p.y, p.z);
        glColor4ub(32, 64, 255, 255);
        drawMesh(unitMeshes[unit.meshIndex]);
        glPopMatrix();
        if (unit.selected) {
            glColor4ub(0, 255, 255, 255);
            drawUnitWireBox(unit, p);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Heads-up overlay
// ---------------------------------------------------------------------------------------------------

void drawHudOverlay() {
    const float w = (float)screenWidth, h = (float)screenHeight;
    float o = 0;
    for (int32_t i = 1; i <= unitRoster.last; ++i) {
        if (!unitRoster.slots[i].selected) continue;
        drawTextureTile(0, 48, 48, Vector3(w - 48 - o, h - 48, 0), 1.0f);
        o += 48;
    }
    bool any = o > 0;
    if (any)
        for (int k = 1; k <= 5; ++k) {
            Vector3 slot(w - 32 * k, 0, 0);
            drawTextureTile(240, 32, 32, slot, 1.0f);
            drawTextureTile(249 - k, 32, 32, slot, 1.0f); // the icon over its background
        }

    glColor4ub(0, 192, 0, 255);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    o = 0;
    for (int32_t i = 1; i <= unitRoster.last; ++i) {
        const Unit& unit = unitRoster.slots[i];
        if (!unit.selected) continue;
        // The bar shortens from the right; a full one runs from w - o - 48 to w - o - 4.
        float right = w - o - 4 - (1 - healthFraction(unit)) * 44;
        glVertex3f(right, h - 44, 0);
        glVertex3f(w - o - 48, h - 44, 0);
        glVertex3f(w - o - 48, h - 52, 0);
        glVertex3f(right, h - 52, 0);
        o += 48;
    }
    glEnd();

    glColor4ub(255, 255, 255, 255);
    glBegin(GL_LINES);
    int32_t io = 0;
    const int32_t iw = screenWidth, ih = screenHeight;
    for (int32_t i = 1; i <= unitRoster.last; ++i) {
        if (!unitRoster.slots[i].selected) continue;
        glVertex3i(iw - io - 4, ih - 44, 0);
        glVertex3i(iw - io - 48, ih - 44, 0);
        glVertex3i(iw - io - 48, ih - 44, 0);
        glVertex3i(iw - io - 48, ih - 52, 0);
        // One pixel further left than the other corners, so the lower-left corner pixel is lit too.
        glVertex3i(iw - io - 49, ih - 52, 0);
        glVertex3i(iw - io - 4, ih - 52, 0);
        glVertex3i(iw - io - 4, ih - 52, 0);
        glVertex3i(iw - io - 4, ih - 44, 0);
        io += 48;
    }
    glEnd();
}
