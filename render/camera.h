// render/camera.h — the orbiting camera: an eye with an orthonormal frame that turns about its target.
//
// All camera coordinates are view-box coordinates (world cells minus the view box's min corner).
#pragma once

#include "geometry/vector3.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct Camera {
    Vector3 eye;     // position of the viewer
    Vector3 target;  // orbit centre of every turn; zoom keeps the eye within a distance band of it
    Vector3 forward; // unit viewing direction; need not point at target
    Vector3 right;   // unit direction to the viewer's right
    Vector3 up;      // unit direction up the screen
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// eye and target at the origin, forward +z, right -x, up +y.
void initCamera(Camera& c);

// The start pose of a new game: yawed 45 degrees, 64 cells out and pitched 30 degrees down at (32, 5, 32).
void setCameraStartPose(Camera& c);

// Turns about the camera's own up (yaw) or right (pitch) through the target, angle in radians.
void cameraYaw(Camera& c, float angle);
void cameraPitch(Camera& c, float angle);

// Turns the whole frame and the eye about a unit axis through the target.
void cameraTurn(Camera& c, const Vector3& axis, float angle);

// Loads the camera into GL_MODELVIEW (selecting it).
void applyCamera(const Camera& c);
