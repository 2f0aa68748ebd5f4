// app/view.cpp — the view box, the pointer state and the per-frame camera and view update.
#include "app/view.h"

#include <SDL.h>
#include <cmath>

#include "app/bound_keys.h"
#include "app/game_state.h"
#include "render/projection.h"
#include "sim/grid.h"
#include "units/unit_meshes.h"
#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------------

namespace {

// Rates of the held keys, per second of game time.
constexpr double zoomCellsPerSecond = 16;   // the eye along forward
constexpr double turnRadiansPerSecond = 2;  // Ctrl with the arrows
constexpr double panCellsPerSecond = 32;    // the arrows, the view origin across the world
constexpr double layerCellsPerSecond = 8;   // the arrows during a drag, the cursor layer
constexpr double liftCellsPerSecond = 16;   // Page Up and Page Down, the view origin up and down

// The zoom band around the target: the eye comes no nearer than sqrt(2448) (about 49.477) cells and
// goes no further than 128.
constexpr float nearestZoomSquared = 2448;
constexpr float farthestZoom = 128;

// A little over 2 sin(11.25 degrees), the distance between two unit vectors 22.5 degrees apart: the
// compass direction nearest the camera's right always lies within it, the others never do.
constexpr double compassReach = 0.3902806440322561;

} // namespace

// ---------------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------------

void initView(View& view) {
    initCamera(view.camera);
    view.viewBox = ViewBox{};
    view.viewOrigin = Vector3(0, 0, 0);
    view.hoveredCell = Vector3(0, 0, 0);
    view.hoveredUnit = 0;
    view.dragStart = Vector3(-1, -1, -1);
    view.panDragActive = 0;
    clearSelection(view.selection);
    view.pickScratch.projected.clear();
}

void endDrags(View& view) {
    view.dragStart = Vector3(-1, -1, -1);
    view.panDragActive = 0;
    view.hoveredCell.y = std::floor(view.hoveredCell.y);
}

ViewBox viewBoxAt(const Vector3& corner) {
    return ViewBox{corner, corner + Vector3(viewBoxSpanX - 1, viewBoxSpanY - 1, viewBoxSpanZ - 1)};
}

// ---------------------------------------------------------------------------------------------------
// Camera control
// ---------------------------------------------------------------------------------------------------

// A rate per second over the last frame, computed in double and used as a float.
static float frameRate(const FrameClock& clock, double perSecond) {
    return (float)(clock.frameDeltaMs * perSecond / 1000);
}

void zoomCamera(Camera& camera, float distance) {
    Vector3 step = camera.forward * distance;
    camera.eye += step;
    Vector3 offset = camera.eye - camera.target;
    bool outOfBand = distance > 0 ? dot(offset, offset) < nearestZoomSquared : length(offset) > farthestZoom;
    if (outOfBand) camera.eye -= step;
}

// The turns and zoom of the bound keys (Ctrl with the arrows and Page Up / Down unless rebound).
static void turnWithBoundKeys(Camera& camera, const InputState& input, const KeyBindings& keys, float turn,
                              float zoom) {
    if (actionHeld(input, keys, TiltDown)) { // but never past straight down
        cameraPitch(camera, turn);
        if (camera.up.y < 0) cameraPitch(camera, -turn);
    }
    if (actionHeld(input, keys, TiltUp)) { // but never past level
        cameraPitch(camera, -turn);
        if (camera.forward.y > 0) cameraPitch(camera, turn);
    }
    if (actionHeld(input, keys, OrbitLeft)) cameraTurn(camera, Vector3(0, 1, 0), turn);
    if (actionHeld(input, keys, OrbitRight)) cameraTurn(camera, Vector3(0, 1, 0), -turn);
    if (actionHeld(input, keys, ZoomIn)) zoomCamera(camera, zoom);
    if (actionHeld(input, keys, ZoomOut)) zoomCamera(camera, -zoom);
}

// Pans the view origin along the compass direction nearest the camera's right, so the view always
// slides along whole-cell axes or diagonals whatever the camera's turn.
static void panViewOrigin(View& view, const InputState& input, const KeyBindings& keys, float distance) {
    Vector3 v(1, 0, 0);
    // right stays horizontal and of unit length, so one of the eight directions is always within
    // reach; the bound only guards against a camera that broke that.
    for (int turns = 0; turns < 8 && length(v - view.camera.right) > compassReach; ++turns)
        rotatePair(v.x, v.z, 0.70710677f, 0.70710677f); // an eighth of a turn
    v *= distance;
    const KeyAction pansClockwise[4] = {PanRight, PanDown, PanLeft, PanUp};
    for (KeyAction pan : pansClockwise) {
        if (actionHeld(input, keys, pan)) view.viewOrigin += v;
        v = Vector3(-v.z, v.y, v.x); // a quarter turn
    }
}

// During a drag the pan keys move the cursor layer instead of the view.
static void moveCursorLayer(View& view, const InputState& input, const KeyBindings& keys, float layers) {
    Vector3& hoveredCell = view.hoveredCell;
    float top = view.viewBox.max.y - view.viewBox.min.y;
    if (actionHeld(input, keys, PanUp)) hoveredCell.y += layers;
    if (actionHeld(input, keys, PanDown)) hoveredCell.y -= layers;
    if (actionHeld(input, keys, PanLeft)) hoveredCell.y = 0;
    if (actionHeld(input, keys, PanRight)) hoveredCell.y = top;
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
static void pickUnderMouse(Game& game, const Vector3& mouse) {
    View& view = game.view;
    const int32_t height = game.settings.screenHeight;
    BlockPick block = pickBlock(game.worldMesh, view.camera, mouse, height);
    view.hoveredCell = block.cell;
    view.hoveredPoint = block.point;
    float blockDistance = length(block.point - view.camera.eye);
    UnitPick unit = pickUnit(game.sim.roster, game.unitMeshes, view.camera, view.viewBox.min,
                             view.viewBox.max, mouse, height, view.pickScratch);
    view.hoveredUnit = unit.unit;
    float unitDistance = length(unit.point - view.camera.eye);
    if (view.hoveredCell.x != -1 && view.hoveredUnit != -1) {
        if (blockDistance >= unitDistance)
            view.hoveredCell = Vector3(-1, -1, -1);
        else
            view.hoveredUnit = -1;
    }
}

// During a drag the cursor follows the mouse over the plane at the top of the drag's start layer, and a
// middle-button drag slides the view so that the grabbed cell stays under the mouse.
static void dragUnderMouse(Game& game, const Vector3& mouse) {
    View& view = game.view;
    Vector3& dragStart = view.dragStart;
    Vector3 through = unprojectMouse(mouse.x, mouse.y, 0, game.settings.screenHeight);
    Vector3 q = cursorOverPlane(view.camera.eye, through, 1 + dragStart.y, view.viewBox.max.x - view.viewBox.min.x,
                                view.viewBox.max.z - view.viewBox.min.z);
    view.hoveredCell.x = q.x;
    view.hoveredCell.z = q.z;
    if (!view.panDragActive) return;
    view.viewOrigin.x = view.viewOrigin.x - q.x + dragStart.x;
    dragStart.x = q.x;
    view.viewOrigin.z = view.viewOrigin.z - q.z + dragStart.z;
    dragStart.z = q.z;
}

void keepViewBoxInWorld(Game& game) {
    ViewBox& viewBox = game.view.viewBox;
    Vector3& o = game.view.viewOrigin;
    const World& world = game.sim.world;
    const ViewOriginRange range = viewOriginRange(world.sizeX, world.height, world.sizeZ);
    o = clampedViewOrigin(o, range);

    const Vector3 min = viewBoxMinFor(o);
    const int32_t spanY = viewBoxSpanY - 1;
    // max.y is compared because min.y may have been raised to layer 1.
    bool moved = viewBox.min.x != min.x || viewBox.max.y - spanY != std::floor(o.y) || viewBox.min.z != min.z;
    if (!moved) return;
    viewBox = viewBoxAt(floorOf(o));
    viewBox.min = min;
    game.run.worldMeshDirty = -1;
}

void updateCameraAndView(Game& game) {
    View& view = game.view;
    Camera& camera = view.camera;
    const InputState& input = game.input;
    const FrameClock& clock = game.clock;
    const KeyBindings& keys = game.settings.keys;
    bool ctrl = (input.keyModifiers & ctrlMask) != 0;
    bool shift = (input.keyModifiers & shiftMask) != 0;
    float zoom = frameRate(clock, zoomCellsPerSecond);

    // Each binding asks for its exact modifiers, so Ctrl + arrow turns without also panning.
    turnWithBoundKeys(camera, input, keys, frameRate(clock, turnRadiansPerSecond), zoom);
    if (shift && !ctrl) { // the fixed extra zoom keys
        if (keyHeld(input, SDLK_UP)) zoomCamera(camera, zoom);
        if (keyHeld(input, SDLK_DOWN)) zoomCamera(camera, -zoom);
    } else if (view.dragStart.x == -1) {
        panViewOrigin(view, input, keys, frameRate(clock, panCellsPerSecond));
    } else {
        moveCursorLayer(view, input, keys, frameRate(clock, layerCellsPerSecond));
    }
    // The lift goes on while Shift zooms.
    if (actionHeld(input, keys, RaiseView, ShiftModifier)) view.viewOrigin.y += frameRate(clock, liftCellsPerSecond);
    if (actionHeld(input, keys, LowerView, ShiftModifier)) view.viewOrigin.y -= frameRate(clock, liftCellsPerSecond);
    if (keyHeld(input, SDLK_KP_PLUS) || keyHeld(input, SDLK_EQUALS)) zoomCamera(camera, zoom);
    if (keyHeld(input, SDLK_KP_MINUS) || keyHeld(input, SDLK_MINUS)) zoomCamera(camera, -zoom);

    setPerspective(game.settings.screenWidth, game.settings.screenHeight, nearPlane, farPlane);
    applyCamera(camera);

    Vector3 mouse((float)input.mouseX, (float)input.mouseY, 0);
    if (view.dragStart.x == -1)
        pickUnderMouse(game, mouse);
    else
        dragUnderMouse(game, mouse);

    keepViewBoxInWorld(game);
}
