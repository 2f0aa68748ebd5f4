// app/frame.cpp — the frame renderer: draw order and per-frame GL state.
#include "app/frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "app/game_state.h"
#include "app/hud_input.h"
#include "app/replay_playback.h"
#include "render/boxes.h"
#include "render/camera.h"
#include "render/inversion.h"
#include "render/projection.h"
#include "sim/camp.h"
#include "sim/unit.h"
#include "ui/command_card.h"
#include "ui/heads_up.h"
#include "ui/hud_layout.h"
#include "ui/hud_overlay.h"
#include "units/unit_drawing.h"
#include "units/unit_meshes.h"
#include "units/work_drawing.h"
#include "world/minimap.h"
#include "world/world_draw.h"
#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Pieces of the frame
// ---------------------------------------------------------------------------------------------------

// Lights are set after the camera so that their directions stay fixed in the scene.
static void setLights() {
    const GLfloat ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1};
    const GLfloat keyDirection[4] = {-0.25f, 0.5f, -1.0f, 0.0f};
    const GLfloat fillDirection[4] = {0.75f, -0.25f, 0.5f, 0.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, grey);
    glLightfv(GL_LIGHT0, GL_POSITION, keyDirection);
    glLightfv(GL_LIGHT1, GL_POSITION, fillDirection);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
}

// Two 2 x 2 squares, red at z = 1 and yellow at z = 2, around the view box's min corner.
static void drawCornerMarker() {
    const float square[6][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    glBegin(GL_TRIANGLES);
    glNormal3f(1, 1, -1);
    glColor4ub(255, 0, 0, 255);
    for (const auto& v : square) glVertex3f(v[0], v[1], 1);
    glColor4ub(255, 255, 0, 255);
    for (const auto& v : square) glVertex3f(v[0], v[1], 2);
    glEnd();
}

void applyCursorBoxTransform(const View& view) {
    const Vector3& c = view.hoveredCell;
    Vector3 cell = floorOf(c);
    if (view.dragStart.x == -1) {
        glTranslatef(c.x - 0.05f, c.y - 0.05f, c.z - 0.05f);
        glScalef(1.1f, 1.1f, 1.1f);
        glTranslatef(-c.x, -c.y, -c.z);
        return;
    }
    // S flips each axis on which the drag started below the cursor, so that the stretch grows from
    // the drag's start cell towards (and over) the cursor's cell.
    const Vector3& d = view.dragStart;
    Vector3 s(d.x < c.x ? -1.0f : 1.0f, d.y < cell.y ? -1.0f : 1.0f, d.z < c.z ? -1.0f : 1.0f);
    glTranslatef(-(s.x - 1) / 2, -(s.y - 1) / 2, -(s.z - 1) / 2);
    glTranslatef(-0.05f * s.x, -0.05f * s.y, -0.05f * s.z);
    Vector3 k = d + s * 1.1f - cell;
    glTranslatef(c.x, cell.y, c.z);
    glScalef(k.x, k.y, k.z);
    glTranslatef(-c.x, -cell.y, -c.z);
}

// Faint edges that show through the terrain, then full white where they are in sight.
static void drawMarkerEdges(const Vector3& corner) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glColor4ub(255, 255, 255, 32);
    drawWireBox(corner);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glColor4ub(255, 255, 255, 255);
    drawWireBox(corner);
}

// The units that releasing the left button would select: white boxes around them.
static void drawDragPreview(const Game& game) {
    const View& view = game.view;
    if ((view.dragStart.x <= -1 && !game.orders.screenDrag) || game.orders.build.dragging) return;
    glColor4ub(255, 255, 255, 255);
    for (int32_t i = 1; i <= game.sim.roster.last; ++i) {
        const Unit& unit = game.sim.roster.slots[i];
        if (boxDragSelects(game, i)) drawUnitWireBox(unit, cellVector(unit.position) - view.viewBox.min);
    }
}

// The hovered unit's box stands at its current cell, even while its body is drawn between two cells.
static void drawHoveredUnitBox(const UnitRoster& roster, const View& view) {
    if (view.hoveredUnit <= -1 || view.hoveredUnit > roster.last) return;
    const Unit& unit = roster.slots[view.hoveredUnit];
    Vector3 p = cellVector(unit.position) - view.viewBox.min;
    glPushMatrix();
    stretchUnitCube(p, cellVector(unit.boxSize));
    drawMarkerEdges(p);
    glPopMatrix();
}

// The selected camp: its 2 x 2 x 2 cells framed as a selected unit's body is.
static void drawSelectedCamp(const Game& game) {
    if (!campCardShown(game)) return;
    const Vector3 corner = cellVector(game.sim.camps[game.localSide].corner) - game.view.viewBox.min;
    glPushMatrix();
    stretchUnitCube(corner, Vector3((float)campSpan, (float)campSpan, (float)campSpan));
    drawMarkerEdges(corner);
    glPopMatrix();
}

// Faint edges through the terrain, full white where visible, and a faint filled volume. A left drag
// shows its cells' box only once the layer keys or the wheel have moved its layer: until then the screen
// rectangle is all it draws.
static void drawCursorBox(const View& view, bool screenDrag) {
    if (view.hoveredCell.x <= -1) return;
    if (screenDrag && view.dragStart.x != -1 && !view.dragLayerMoved) return;
    Vector3 cell = floorOf(view.hoveredCell);
    glPushMatrix();
    applyCursorBoxTransform(view);
    drawMarkerEdges(cell);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glColor4ub(255, 255, 255, 32);
    drawSolidBox(cell);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glPopMatrix();
}

// ---------------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------------

void drawFrame(const Game& game) {
    const View& view = game.view;
    const Camera& camera = view.camera;
    const int32_t width = game.settings.screenWidth, height = game.settings.screenHeight;
    glClearColor(0.1f, 0.3f, 0.6f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);

    setPerspective(width, height, nearPlane, farPlane);
    applyCamera(camera);
    setLights();
    drawWorldUnexplored(game.worldMesh);
    drawCornerMarker();
    drawUnits(game.sim.roster, game.view.selection, game.unitMeshes, camera, view.viewBox.min,
              view.viewBox.max, game.clock.nowMs);

    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_ALPHA_TEST);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, game.textures.terrainTexture);
    glColor4ub(255, 255, 255, 255);
    drawWorldOpaque(game.worldMesh);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);

    drawDragPreview(game);
    drawWorkMarks(game.sim.work, game.localSide, view.viewBox.min, view.viewBox.max);
    drawGhostBlocks(game.orders.build.ghost, view.viewBox.min, view.viewBox.max);
    drawCursorBox(view, game.orders.screenDrag != 0);
    drawOrderMarkers(game);
    drawMissionPlaces(game);
    drawHoveredUnitBox(game.sim.roster, view);
    drawSelectedCamp(game);

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glColor4ub(255, 255, 255, 255);
    applyCamera(camera);
    // The vertex arrays are still the world mesh's: nothing else drew from arrays since the first pass.
    drawWorldTranslucent(game.worldMesh);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);

    std::vector<MinimapDot> dots;
    for (int32_t i = 1; i <= game.sim.roster.last; ++i)
        dots.push_back(
            MinimapDot{cellVector(game.sim.roster.slots[i].position), selectedFlag(game.view.selection, i)});
    drawMinimapModel(camera, width, height, view.viewOrigin, game.textures.minimapTexture,
                     game.minimap.lowDetailTerrain, dots, minimapPlace(game.settings));

    // The 2-D part of the frame.
    std::string text = headsUpText(game.clock.framesPerSecond, width, height, game.input.mouseX,
                                   game.input.mouseY, view.viewBox.min, view.viewBox.max,
                                   game.clock.paused != 0, game.input.pointerOutside != 0);
    if (game.playback.active) text += "\r\n" + playbackStatusText(game);
    const std::string network = netPlayStatusText(game);
    if (!network.empty()) text += "\r\n" + network;
    // A notice ("Game saved") is a line of its own, under the rest.
    if (!game.files.notice.empty() && noticeShowing(game.files.noticeAtMs, game.clock.viewMs))
        text += "\r\n" + game.files.notice;
    const std::string mission = missionHudText(game.campaign, game.sim.mission, game.clock.viewMs);
    if (!mission.empty()) text += "\r\n" + mission; // the objectives under the rest
    // The 2-D parts are drawn in the heads-up window (hudSide), stretched over this one by the scale.
    const int32_t hudWidth = hudSide(width, game.settings.hudScale),
                  hudHeight = hudSide(height, game.settings.hudScale);
    drawHeadsUpText(text, hudWidth, hudHeight, game.textures.fontTexture); // leaves texturing on
    const Stock& stock = game.sim.work.stock[game.localSide];
    drawTopLine(stockText(stock.earth, stock.stone, stock.wood), hudWidth, hudHeight, game.textures.fontTexture);

    glBindTexture(GL_TEXTURE_2D, game.textures.faceTexture);
    drawHudOverlay(game.sim.roster, game.view.selection, hudWidth, hudHeight);
    bool anySelected = false; // the card is drawn with a selection only
    for (int32_t i = 1; i <= game.sim.roster.last; ++i) anySelected |= isSelected(game.view.selection, i);
    const Command armed =
        game.orders.patrolArmed ? Command::Patrol : game.orders.moveArmed ? Command::Move : Command::None;
    const Command tool = (CommandKind)game.orders.build.armed == CommandKind::Dig          ? Command::Dig
                         : (CommandKind)game.orders.build.armed == CommandKind::PlaceEarth ? Command::Earth
                         : (CommandKind)game.orders.build.armed == CommandKind::PlaceStone ? Command::Stone
                         : (CommandKind)game.orders.build.armed == CommandKind::PlaceWood  ? Command::Wood
                                                                                            : armed;
    if (anySelected || campCardShown(game))
        drawCommandCard(hudWidth, game.hud.hoveredSlot, slotOfCommand(tool), game.settings.keys,
                        game.textures.fontTexture, shownPage(game));
    if (campCardShown(game)) {
        const Camp& camp = game.sim.camps[game.localSide];
        const float left = camp.queued ? (float)gameMsBetween(game.sim.timeMs, camp.doneAtMs) : 0;
        drawTrainingBar(hudWidth, camp.queued, maxTrainQueue, 1 - left / trainMs, game.textures.fontTexture);
    }
    glDisable(GL_TEXTURE_2D);
    drawDragRectangle(game, width, height);

    setOrtho2D(width, height); // the inversion covers the real window
    if (game.settings.invertColours) invertScreen(width, height);
}
