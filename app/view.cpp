// app/view.cpp — the view box, the pointer state and the per-frame camera and view update.
#include "app/view.h"

#include <SDL.h>
#include <cmath>

#include "app/bound_keys.h"
#include "app/game_state.h"
#include "app/hud_input.h"
#include "app/orders.h"
#include "audio/game_audio.h"
#include "render/projection.h"
#include "sim/grid.h"
#include "units/unit_drawing.h"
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

// A wheel notch zooms in steps this long, each kept inside the band, so that a notch at the band's
// edge still goes as far as the band allows.
constexpr float wheelZoomStep = 0.75f;
constexpr int32_t wheelZoomStepsPerNotch = 8;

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
    view.dragLayerMoved = 0;
    view.followedUnit = 0;
    view.followOrigin = Vector3(0, 0, 0);
}

void endDrags(View& view) {
    view.dragStart = Vector3(-1, -1, -1);
    view.dragLayerMoved = 0;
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
    bool outOfBand = distance > 0 ? length(offset) < nearestZoom : length(offset) > farthestZoom;
    if (outOfBand) camera.eye -= step;
}

void zoomByWheel(Camera& camera, int32_t notches) {
    const float step = notches > 0 ? wheelZoomStep : -wheelZoomStep;
    const int32_t steps = (notches > 0 ? notches : -notches) * wheelZoomStepsPerNotch;
    for (int32_t i = 0; i < steps; ++i) zoomCamera(camera, step);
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

// The one of the eight compass directions (each of unit length) that lies nearest the camera's right.
static Vector3 compassRight(const Camera& camera) {
    Vector3 v(1, 0, 0);
    // right stays horizontal and of unit length, so one of the eight directions is always within
    // reach; the bound only guards against a camera that broke that.
    for (int turns = 0; turns < 8 && length(v - camera.right) > compassReach; ++turns)
        rotatePair(v.x, v.z, 0.70710677f, 0.70710677f); // an eighth of a turn
    return v;
}

// A quarter turn clockwise seen from above: from the screen's right to its down.
static Vector3 quarterTurn(const Vector3& v) { return Vector3(-v.z, v.y, v.x); }

// Pans the view origin along the compass direction nearest the camera's right, so the view always
// slides along whole-cell axes or diagonals whatever the camera's turn.
static void panViewOrigin(View& view, const InputState& input, const KeyBindings& keys, float distance) {
    Vector3 v = compassRight(view.camera) * distance;
    const KeyAction pansClockwise[4] = {PanRight, PanDown, PanLeft, PanUp};
    for (KeyAction pan : pansClockwise) {
        if (actionHeld(input, keys, pan)) view.viewOrigin += v;
        v = quarterTurn(v);
    }
}

// How near the edge a pointer lies, 1 on the window's last pixel (or past it) down to 0 at
// edgeScrollMarginPixels in; fromEdge counts pixels from that last one.
static float edgeNearness(int64_t fromEdge) {
    if (fromEdge < 0) fromEdge = 0;
    return fromEdge >= edgeScrollMarginPixels
               ? 0
               : (float)(edgeScrollMarginPixels - fromEdge) / edgeScrollMarginPixels;
}

EdgePush edgeScrollPush(uint32_t x, uint32_t y, int32_t width, int32_t height) {
    const int64_t px = x, py = y;
    return EdgePush{edgeNearness(width - 1 - px) - edgeNearness(px),
                    edgeNearness(height - 1 - py) - edgeNearness(py)};
}

// Edge scrolling, at the pan keys' rate times the push, along the same compass directions; not
// while the pointer is outside the window (a window's pointer that left it stays on its last pixel),
// nor over the heads-up display, whose command buttons and minimap reach into the margin.
static void edgeScroll(Game& game, float distance) {
    View& view = game.view;
    const Settings& s = game.settings;
    const InputState& input = game.input;
    if (!(s.fullScreen || s.edgeScrollWindowed) || input.pointerOutside || game.orders.screenDrag) return;
    const EdgePush push = edgeScrollPush(input.mouseX, input.mouseY, s.screenWidth, s.screenHeight);
    if (push.right == 0 && push.down == 0) return;
    if (hudTargetUnder(game, (int32_t)input.mouseX, (int32_t)input.mouseY).part != HudPart::None) return;
    const Vector3 right = compassRight(view.camera) * distance;
    view.viewOrigin += right * push.right + quarterTurn(right) * push.down;
}

// During a drag the pan keys move the cursor layer instead of the view.
static void moveCursorLayer(View& view, const InputState& input, const KeyBindings& keys, float layers) {
    Vector3& hoveredCell = view.hoveredCell;
    float top = view.viewBox.max.y - view.viewBox.min.y;
    if (actionHeld(input, keys, PanUp)) hoveredCell.y += layers;
    if (actionHeld(input, keys, PanDown)) hoveredCell.y -= layers;
    if (actionHeld(input, keys, PanLeft)) hoveredCell.y = 0;
    if (actionHeld(input, keys, PanRight)) hoveredCell.y = top;
    for (KeyAction pan : {PanUp, PanDown, PanLeft, PanRight})
        if (actionHeld(input, keys, pan)) view.dragLayerMoved = -1;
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

// ---------------------------------------------------------------------------------------------------
// Finding units
// ---------------------------------------------------------------------------------------------------

void selectNextIdleUnit(Game& game) {
    const UnitRoster& roster = game.sim.roster;
    int32_t after = 0;
    for (int32_t i = 1; i <= roster.last; ++i)
        if (isSelected(game.view.selection, i)) after = i;
    const int32_t next = nextIdleUnit(roster, game.localSide, after);
    if (next == 0) return;
    clearSelection(game.view.selection);
    setSelected(game.view.selection, next, -1);
    audioUnitSelected();
    const Cell& at = roster.slots[next].position;
    centreViewOn(game, (float)at.x, (float)at.z);
}

void toggleFollow(Game& game) {
    View& view = game.view;
    if (view.followedUnit != 0) {
        view.followedUnit = 0;
        return;
    }
    const UnitRoster& roster = game.sim.roster;
    for (int32_t i = 1; i <= roster.last; ++i) {
        if (!isSelected(view.selection, i) || roster.slots[i].side != game.localSide) continue;
        view.followedUnit = i;
        view.followOrigin = view.viewOrigin;
        followUnit(game);
        return;
    }
}

void followUnit(Game& game) {
    View& view = game.view;
    const int32_t id = view.followedUnit;
    if (id == 0) return;
    const bool moved = view.viewOrigin.x != view.followOrigin.x || view.viewOrigin.z != view.followOrigin.z;
    if (moved || id < 1 || id > game.sim.roster.last) {
        view.followedUnit = 0;
        return;
    }
    const Vector3 p = drawnUnitPosition(game.sim.roster.slots[id], game.clock.nowMs);
    centreViewOn(game, std::floor(p.x), std::floor(p.z));
    view.followOrigin = view.viewOrigin;
}

// ---------------------------------------------------------------------------------------------------
// The frame's update
// ---------------------------------------------------------------------------------------------------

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
        edgeScroll(game, frameRate(clock, panCellsPerSecond));
    } else {
        moveCursorLayer(view, input, keys, frameRate(clock, layerCellsPerSecond));
    }
    // The lift goes on while Shift zooms.
    if (actionHeld(input, keys, RaiseView, ShiftModifier)) view.viewOrigin.y += frameRate(clock, liftCellsPerSecond);
    if (actionHeld(input, keys, LowerView, ShiftModifier)) view.viewOrigin.y -= frameRate(clock, liftCellsPerSecond);
    if (keyHeld(input, SDLK_KP_PLUS) || keyHeld(input, SDLK_EQUALS)) zoomCamera(camera, zoom);
    if (keyHeld(input, SDLK_KP_MINUS) || keyHeld(input, SDLK_MINUS)) zoomCamera(camera, -zoom);
    followUnit(game); // after the moves above, which end it

    setPerspective(game.settings.screenWidth, game.settings.screenHeight, nearPlane, farPlane);
    applyCamera(camera);

    Vector3 mouse((float)input.mouseX, (float)input.mouseY, 0);
    if (view.dragStart.x == -1) view.dragLayerMoved = 0; // the next drag starts without its box
    if (view.dragStart.x != -1) {
        dragUnderMouse(game, mouse);
    } else if (input.pointerOutside) { // nothing is under a pointer outside the window
        view.hoveredCell = Vector3(-1, -1, -1);
        view.hoveredUnit = -1;
    } else {
        pickUnderMouse(game, mouse);
    }

    keepViewBoxInWorld(game);
}
