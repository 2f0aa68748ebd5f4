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

// Moves the eye along forward by distance, undoing the step when it would leave the 49.477..128 band
// around the target. A negative distance zooms out.
void zoomCamera(Camera& camera, float distance);

// The view-box cell (x and z; y is left 0) under the mouse line from eye through `through`, where it
// crosses the horizontal plane at height planeY, clamped to 0..extentX and 0..extentZ. The clamps work
// in floating point before anything becomes a whole number, so a level or upward line (an infinite or
// undefined crossing) gives 0 for a not-a-number coordinate and the nearer bound for an infinite one.
Vector3 cursorOverPlane(const Vector3& eye, const Vector3& through, float planeY, float extentX,
                        float extentZ);

// Clamps viewOrigin into viewOriginRange of the world and moves the view box (to viewBoxMinFor the
// origin) when it crossed a cell boundary, marking the world mesh dirty.
void keepViewBoxInWorld(Game& game);
