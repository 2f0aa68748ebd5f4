// ui/hud_overlay.cpp — portraits, health bars and command buttons of the selected units.
#include "ui/hud_overlay.h"

#include <GL/gl.h>

#include "render/texture.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

void drawHudOverlay(const UnitRoster& roster, const Selection& selection, int32_t width, int32_t height) {
    const float w = (float)width, h = (float)height;
    float o = 0;
    for (int32_t i = 1; i <= roster.last; ++i) {
        if (!isSelected(selection, i)) continue;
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
    for (int32_t i = 1; i <= roster.last; ++i) {
        const Unit& unit = roster.slots[i];
        if (!isSelected(selection, i)) continue;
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
    const int32_t iw = width, ih = height;
    for (int32_t i = 1; i <= roster.last; ++i) {
        if (!isSelected(selection, i)) continue;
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
