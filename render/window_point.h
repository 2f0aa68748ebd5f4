// render/window_point.h — where the camera shows a point in the window, worked out without GL.
#pragma once

#include <cstdint>

#include "geometry/vector3.h"
#include "render/camera.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct WindowPoint {
    float x, y;      // window pixels from the top-left; far outside the window when not inFront
    int32_t inFront; // truth value: the point lies ahead of the eye's plane
};

constexpr float offWindow = -1.0e6f; // x and y of a point that the camera cannot show

// The camera's look-at frame and the perspective's scales for one window, worked out once for many
// points.
struct WindowProjection {
    Vector3 eye;
    Vector3 forward, side, up; // unit vectors, as the look-at builds them
    double scale;              // window pixels per unit of offset / depth, across and up alike
    int32_t width, height;     // window pixels
    int32_t valid;             // truth value: the camera and the window can show anything
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The projection of the camera and the game's perspective for a width x height window, the same
// arithmetic as applyCamera and setPerspective load into GL. Not valid for a camera whose forward is
// zero or parallel to its up, or with a coordinate that is not a number, or for a window of no size.
WindowProjection windowProjection(const Camera& camera, int32_t width, int32_t height);

// The window pixel of point p (view-box coordinates). A point at or behind the eye's plane, a
// coordinate that is not a number or a projection that is not valid gives (offWindow, offWindow) with
// inFront 0, so that whatever uses the place treats it as far off screen rather than mirrored into view.
// A point ahead but far beyond the window keeps its side, its coordinates held within -offWindow.
WindowPoint projectToWindow(const WindowProjection& projection, const Vector3& p);

// Both in one, for a single point.
WindowPoint windowPointOf(const Camera& camera, const Vector3& p, int32_t width, int32_t height);
