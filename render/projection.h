// render/projection.h — the two projections every drawing starts from: the 3-D perspective and the
// one-unit-per-pixel 2-D projection of the screen parts.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------------

// Depth range of the 3-D view, in cells from the eye: the camera keeps at least 49 cells from its
// target, and the far plane lies well beyond the view box's far corner at the widest zoom.
constexpr float nearPlane = 1;
constexpr float farPlane = 2048;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Viewport over the whole width x height window and a perspective projection; leaves GL_PROJECTION
// selected.
void setPerspective(int32_t width, int32_t height, float nearDistance, float farDistance);

// One unit per pixel with the origin at the bottom-left; selects GL_MODELVIEW with the identity.
void setOrtho2D(int32_t width, int32_t height);

// Vertical field of view in degrees: 45 for a wide window, else the angle that keeps 45 degrees across.
double verticalFieldOfView(int32_t width, int32_t height);
