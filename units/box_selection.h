// units/box_selection.h — which units a rectangle dragged on the screen touches: the outline of each
// body's box, projected through the camera and the game's perspective, against the rectangle.
//
// Window coordinates are pixels from the window's top-left, y downwards, as the mouse reports them: a
// point that GL puts at window row r (from the bottom) is at y = height - 1 - r, as in picking.
#pragma once

#include <cstdint>

#include "geometry/vector3.h"
#include "render/camera.h"
#include "sim/unit.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct ScreenRect {
    float left, top, right, bottom; // window pixels from the top-left; left <= right, top <= bottom
};

struct ScreenPoint {
    float x, y;  // window pixels from the top-left
    bool inFront; // false when the point lies on or behind the near plane, where x and y mean nothing
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The rectangle with corners (x0, y0) and (x1, y1) in either order.
ScreenRect rectBetween(float x0, float y0, float x1, float y1);

// Where the camera and the game's perspective for a width x height window (the field of view of
// verticalFieldOfView, the near plane) put the view-box point p. Pure arithmetic: no GL state is read.
ScreenPoint projectToWindow(const Camera& camera, int32_t width, int32_t height, const Vector3& p);

// Whether the convex outline of the n points (their convex hull) and the rectangle share any point,
// edges included. Any n from 1 up; a rectangle of no area (a click) still counts where it lies.
bool outlineTouchesRect(const ScreenPoint* points, int n, const ScreenRect& rect);

// Whether the box of a unit's body drawn at `drawn` (world coordinates: the cylinder's bounding box,
// 0.1..0.9 across its cell and boxSize.y high) touches the rectangle: its 8 corners projected, their
// outline against it. False when a corner lies behind the near plane.
bool unitBodyTouchesRect(const Unit& unit, const Vector3& drawn, const Vector3& viewMin, const Camera& camera,
                         int32_t width, int32_t height, const ScreenRect& rect);
