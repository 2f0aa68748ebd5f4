// app/view.cpp — the view box, the pointer state and the per-frame camera and view update.
#include "app/view.h"

#include <SDL.h>
#include <cmath>

#include "render/camera.h"
#include "app/clock.h"
#include "app/game_world.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "app/video.h"
#include "units/picking.h"
#include "world/grid.h"
#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

ViewBox viewBox = {};
Vector3 viewOrigin(0, 0, 0);
Vector3 hoveredCell(0, 0, 0);
int32_t hoveredUnit = 0; // names the never-used slot 0 until the first picking
Vector3 dragStart(-1, -1, -1);
int32_t panDragActive = 0;

// ---------------------------------------------------------------------------------------------------
// Camera control
// ---------------------------------------------------------------------------------------------------

// A rate per second over the last frame, computed in double and used as a float.
static float frameRate(double perSecond) { return (float)(frameClock.frameDeltaMs * perSecond / 1000); }

void zoomCamera(float distance) {
    Vector3 step = camera.forward * distance;
    camera.eye += step;
    Vector3 offset = camera.eye - camera.target;
    bool outOfBand = distance > 0 ? dot(offset, offset) < 2448 : length(offset) > 128;
    if (outOfBand) camera.eye -= step;
}

static void turnWithCtrl(float turn, float zoom) {
    if (keyHeld(SDLK_UP)) { // tilt down, but never past straight down
        cameraPitch(camera, turn);
        if (camera.up.y < 0) cameraPitch(camera, -turn);
    }
    if (keyHeld(SDLK_DOWN)) { // tilt up, but never past level
        cameraPitch(camera, -turn);
        if (camera.forward.y > 0) cameraPitch(camera, turn);
    }
    if (keyHeld(SDLK_LEFT)) cameraTurn(camera, Vector3(0, 1, 0), turn);
    if (keyHeld(SDLK_RIGHT)) cameraTurn(camera, Vector3(0, 1, 0), -turn);
    if (keyHeld(SDLK_PAGEUP)) zoomCamera(zoom);
    if (keyHeld(SDLK_PAGEDOWN)) zoomCamera(-zoom);
}

// Pans the view origin along the compass direction nearest the camera's right, so the view always
// slides along whole-cell axes or diagonals whatever the camera's turn.
static void panViewOrigin(float distance) {
    Vector3 v(1, 0, 0);
    // right stays horizontal and of unit length, so one of the eight directions is always within
    // reach; the bound only guards against a camera that broke that.
    for (int turns = 0; turns < 8 && length(v - camera.right) > 0.3902806440322561; ++turns)
        rotatePair(v.x, v.z, 0.70710677f, 0.70710677f);
    v *= distance;
    const int keysClockwise[4] = {SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_UP};
    for (int key : keysClockwise) {
        if (keyHeld(key)) viewOrigin += v;
        v = Vector3(-v.z, v.y, v.x); // a quarter turn
    }
}

// During a drag the arrows move the cursor layer instead of the view.
static void moveCursorLayer(float layers) {
    float top = viewBox.max.y - viewBox.min.y;
    if (keyHeld(SDLK_UP)) hoveredCell.y += layers;
    if (keyHeld(SDLK_DOWN)) hoveredCell.y -= layers;
    if (keyHeld(SDLK_LEFT)) hoveredCell.y = 0;
    if (keyHeld(SDLK_RIGHT)) hoveredCell.y = top;
    if (std::floor(hoveredCell.y) < 0) hoveredCell.y = 0;
    if (std::floor(hoveredCell.y) > top) hoveredCell.y = top;
}

// ---------------------------------------------------------------------------------------------------
// The mouse
// ---------------------------------------------------------------------------------------------------

// Not-a-number fails both comparisons and lands on 0; an infinity lands on the bound on its side.
static float clampCell(float v, float top) {
    if (!(v >= 0)) return 0;
    return v > top ? top : v;
}

Vector3 cursorOverPlane(const Vector3& eye, const Vector3& through, float planeY, float extentX,
                        float extentZ) {
    Vector3 d = through - eye;
    float s = (planeY - eye.y) / d.y; // infinite or undefined for a level line
    Vector3 q = eye + d * s;
    return Vector3(clampCell(std::floor(q.x), extentX), 0, clampCell(std::floor(q.z), extentZ));
}

// Block and unit under the mouse; when both are, the unit wins unless the block is strictly nearer.
static void pickUnderMouse(const Vector3& mouse) {
    BlockPick block = pickBlock(worldMesh, mouse);
    hoveredCell = block.cell;
    float blockDistance = length(block.point - camera.eye);
    UnitPick unit = pickUnit(viewBox.min, viewBox.max, mouse);
    hoveredUnit = unit.unit;
    float unitDistance = length(unit.point - camera.eye);
    if (hoveredCell.x != -1 && hoveredUnit != -1) {
        if (blockDistance >= unitDistance)
            hoveredCell = Vector3(-1, -1, -1);
        else
            hoveredUnit = -1;
    }
}

// During a drag the cursor follows the mouse over the plane at the top of the drag's start layer, and a
// middle-button drag slides the view so that the grabbed cell stays under the mouse.
static void dragUnderMouse(const Vector3& mouse) {
    Vector3 through = unprojectMouse(mouse.x, mouse.y, 0);
    Vector3 q = cursorOverPlane(camera.eye, through, 1 + dragStart.y, viewBox.max.x - viewBox.min.x,
                                viewBox.max.z - viewBox.min.z);
    hoveredCell.x = q.x;
    hoveredCell.z = q.z;
    if (!panDragActive) return;
    viewOrigin.x = viewOrigin.x - q.x + dragStart.x;
    dragStart.x = q.x;
    viewOrigin.z = viewOrigin.z - q.z + dragStart.z;
    dragStart.z = q.z;
}

void keepViewBoxInWorld() {
    Vector3& o = viewOrigin;
    if (o.x < 1) o.x = 1;
    if (o.y < -19) o.y = -19;
    if (o.z < 1) o.z = 1;
    if (o.x > gameWorld.sizeX - 63) o.x = (float)(gameWorld.sizeX - 63);
    if (o.y > gameWorld.height - 20) o.y = (float)(gameWorld.height - 20);
    if (o.z > gameWorld.sizeZ - 63) o.z = (float)(gameWorld.sizeZ - 63);

    Vector3 cell = floorOf(o);
    // max.y is compared because min.y may have been raised to layer 1.
    bool moved = viewBox.min.x != cell.x || viewBox.max.y - 20 != cell.y || viewBox.min.z != cell.z;
    if (!moved) return;
    viewBox.min = Vector3(cell.x, cell.y < 1 ? 1 : cell.y, cell.z);
    viewBox.max = Vector3(cell.x + 63, cell.y + 20, cell.z + 63);
    worldMeshDirty = -1;
}

void updateCameraAndView() {
    bool ctrl = (keyModifiers & ctrlMask) != 0;
    bool shift = (keyModifiers & shiftMask) != 0;
    float zoom = frameRate(16);

    if (ctrl) {
        turnWithCtrl(frameRate(2), zoom);
    } else {
        if (shift) {
            if (keyHeld(SDLK_UP)) zoomCamera(zoom);
            if (keyHeld(SDLK_DOWN)) zoomCamera(-zoom);
        } else if (dragStart.x == -1) {
            panViewOrigin(frameRate(32));
        } else {
            moveCursorLayer(frameRate(8));
        }
        if (keyHeld(SDLK_PAGEUP)) viewOrigin.y += frameRate(16);
        if (keyHeld(SDLK_PAGEDOWN)) viewOrigin.y -= frameRate(16);
    }
    if (keyHeld(SDLK_KP_PLUS) || keyHeld(SDLK_EQUALS)) zoomCamera(zoom);
    if (keyHeld(SDLK_KP_MINUS) || keyHeld(SDLK_MINUS)) zoomCamera(-zoom);

    setPerspective(1, 2048);
    applyCamera(camera);

    Vector3 mouse((float)mouseX, (float)mouseY, 0);
    if (dragStart.x == -1)
        pickUnderMouse(mouse);
    else
        dragUnderMouse(mouse);

    keepViewBoxInWorld();
}
