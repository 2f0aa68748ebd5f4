// app/campaign_marks.cpp — the places a mission sends the player's units to, drawn in the world.
#include <GL/gl.h>

#include "app/campaign.h"
#include "app/game_state.h"
#include "render/boxes.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The level just above the highest solid cell the player knows in the box's middle column, within the
// box; its floor when none is known. The known world, not the true one: the mark gives nothing away.
static int32_t placeFloor(const World& world, const MissionBox& box) {
    const int32_t x = (box.min.x + box.max.x) / 2, z = (box.min.z + box.max.z) / 2;
    if (!world.knownGrid.cells) return box.min.y;
    for (int32_t y = box.max.y; y >= box.min.y; --y)
        if (isSolid(knownAt(world, x, y, z))) return y + 1 <= box.max.y ? y + 1 : y;
    return box.min.y;
}

void drawMissionPlaces(const Game& game) {
    const MissionPlay& play = game.sim.mission;
    if (!play.progress.active || play.progress.outcome != MissionOutcome::Playing) return;
    glDisable(GL_DEPTH_TEST); // seen through the hills in front, as the order markers are
    glLineWidth(2);
    for (size_t r = 0; r < play.rules.rules.size() && r < play.progress.fired.size(); ++r) {
        const MissionRule& rule = play.rules.rules[r];
        if (rule.when != TriggerKind::UnitsInBox || rule.side != game.localSide || play.progress.fired[r])
            continue;
        const MissionBox& b = rule.box;
        const Vector3 corner = Vector3((float)b.min.x, (float)placeFloor(game.sim.world, b), (float)b.min.z) -
                               game.view.viewBox.min;
        glPushMatrix();
        glTranslatef(corner.x, corner.y, corner.z);
        glScalef((float)(b.max.x - b.min.x + 1), 2,
                 (float)(b.max.z - b.min.z + 1)); // two cells: a unit's height
        glColor4ub(255, 220, 0, 255);
        drawWireBox(Vector3(0, 0, 0));
        glPopMatrix();
    }
    glLineWidth(1);
    glEnable(GL_DEPTH_TEST);
}
