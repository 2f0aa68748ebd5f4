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

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The window pixel of point p (view-box coordinates) under the camera and the game's perspective for a
// width x height window, the same arithmetic as applyCamera and setPerspective load into GL. A point at
// or behind the eye's plane, a camera whose forward and up are parallel, a window of no size or a
// coordinate that is not a number gives (offWindow, offWindow) with inFront 0, so that whatever uses
// the place treats it as far off screen rather than mirrored into view.
WindowPoint windowPointOf(const Camera& camera, const Vector3& p, int32_t width, int32_t height);
