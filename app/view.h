// app/view.h — the view box that slides over the world, the camera that looks into it, and what lies
// under the mouse.
#pragma once

#include <cstdint>

#include "geometry/vector3.h"
#include "render/camera.h"
#include "units/picking.h"
#include "units/selection.h"
#include "world/view_range.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// The view box's span (viewBoxSpanX, Y, Z) and the range of its origin: world/view_range.h.

struct ViewBox {
    Vector3 min; // world cells, whole numbers, both corners inclusive
    Vector3 max;
};

// What the player looks at and points to; owned by the game record.
struct View {
    Camera camera;         // view-box coordinates
    ViewBox viewBox;       // the cells that are meshed and drawn
    Vector3 viewOrigin;    // requested, fractional min corner; keys and drags move it
    Vector3 hoveredCell;   // view-box cell of the block under the mouse; x = -1 for none
    Vector3 hoveredPoint;  // where the mouse line meets that block's face, view-box coordinates
    int32_t hoveredUnit;   // roster index of the unit under the mouse; -1 for none
    Vector3 dragStart;     // view-box cell where the current drag began; x = -1 for no drag
    int32_t panDragActive; // -1 while the middle button is held
    Selection selection;   // the selected units, by id: what the player's orders name
    PickScratch pickScratch; // the unit picks' working storage, kept from frame to frame
    int32_t dragLayerMoved; // -1 once the layer keys or the wheel moved this drag's cursor layer
    int32_t followedUnit;   // id of the unit the view follows; 0 for none
    Vector3 followOrigin;   // the view origin the follow set last: any other is the player's move
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The view at program start: camera as by initCamera, empty view box at the origin, hoveredUnit on the
// never-used slot 0 until the first picking, no drag.
void initView(View& view);

// Ends a left or middle drag as its release would, but without a box selection: for a window made
// again or a menu, after which the release never comes to the game.
void endDrags(View& view);

// The view box whose min corner is the whole-numbered cell `corner`.
ViewBox viewBoxAt(const Vector3& corner);

// Once per frame, after the events: held keys turn, zoom and move the camera and the view origin; the
// perspective and the camera are loaded into GL; the block and the unit under the mouse are picked or,
// during a drag, the cursor follows the mouse over the drag's layer (and a middle drag pans the view);
// the view box is clamped into the world and, when it has crossed a cell boundary, moved and the world
// mesh marked dirty. Every motion is its rate per second times the last frame's length.
void updateCameraAndView(Game& game);

// The zoom band: the eye's distance from the target, in cells. The start pose's is about 90.5.
constexpr float nearestZoom = 36;
constexpr float farthestZoom = 160;

// Moves the eye along forward by distance, undoing the step when it would leave the band of
// nearestZoom..farthestZoom around the target. A negative distance zooms out.
void zoomCamera(Camera& camera, float distance);

// The wheel's zoom: each notch (positive in, negative out) six cells along forward, as eight steps of
// zoomCamera, so that the last notch before the band's edge goes up to within a step of it.
void zoomByWheel(Camera& camera, int32_t notches);

// The view-box cell (x and z; y is left 0) under the mouse line from eye through `through`, where it
// crosses the horizontal plane at height planeY, clamped to 0..extentX and 0..extentZ. The clamps work
// in floating point before anything becomes a whole number, so a level or upward line (an infinite or
// undefined crossing) gives 0 for a not-a-number coordinate and the nearer bound for an infinite one.
Vector3 cursorOverPlane(const Vector3& eye, const Vector3& through, float planeY, float extentX,
                        float extentZ);

// The next of the player's idle units after the highest selected id (nextIdleUnit, going round)
// becomes the selection alone and the view centres on it; with no idle unit nothing changes.
void selectNextIdleUnit(Game& game);

// Starts the view following the lowest selected unit of the player's, or, while it follows one, stops.
// Nothing is followed without a selection.
void toggleFollow(Game& game);

// While a unit is followed, once per frame after the player's own moves of the view: the view's middle
// goes over the unit's drawn column (its whole cell, as the view box moves by cells). A view origin
// other than the one the follow set last (a pan, a drag, the minimap, a centring) or a unit gone ends the
// follow before it moves anything; the layer and the camera's turns and zoom are the player's throughout.
void followUnit(Game& game);

// Edge scrolling: in full screen, and in a window when settings.edgeScrollWindowed says so, a pointer
// within edgeScrollMarginPixels of an edge pans the view (not during a left drag, nor while it is
// outside the window or over the heads-up display).
constexpr int32_t edgeScrollMarginPixels = 12;

struct EdgePush {
    float right; // -1..1: the pan along the screen's right (negative: left), as a share of the pan keys'
    float down;  // -1..1: along the screen's down (negative: up)
};

// The push of a pointer at window pixel (x, y) of a width x height window: on an edge's last pixel (or
// past it) 1 of the pan keys' rate, falling off linearly to 0 at edgeScrollMarginPixels in; the two
// axes apart, so a corner pans diagonally. In a window narrower than two margins the sides' pushes
// partly cancel.
EdgePush edgeScrollPush(uint32_t x, uint32_t y, int32_t width, int32_t height);

// Clamps viewOrigin into viewOriginRange of the world and moves the view box (to viewBoxMinFor the
// origin) when it crossed a cell boundary, marking the world mesh dirty.
void keepViewBoxInWorld(Game& game);
