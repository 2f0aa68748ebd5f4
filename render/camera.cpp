// render/camera.cpp — camera rotations and the hand-over to GL.
#include "render/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

// ---------------------------------------------------------------------------------------------------
// Rotations
// ---------------------------------------------------------------------------------------------------

void initCamera(Camera& c) {
    c.eye = Vector3(0, 0, 0);
    c.target = Vector3(0, 0, 0);
    c.forward = Vector3(0, 0, 1);
    c.right = Vector3(-1, 0, 0);
    c.up = Vector3(0, 1, 0);
}

void setCameraStartPose(Camera& c) {
    cameraYaw(c, -0.7853982f);
    c.target = Vector3(32, 5, 32);
    c.eye = c.target - Vector3(64, -1, 64);
    c.target = Vector3(24, 5, 24);
    cameraPitch(c, 0.5235988f);
    c.target = Vector3(32, 5, 32);
}

// Cosine and sine of an angle, the sine's sign taken from the wrapped angle so that an angle that wraps
// to exactly 0 gives no turn at all.
static void turnCosSin(float angle, float& c, float& s) {
    c = (float)std::cos((double)angle);
    float wrapped = wrapAngle(angle);
    float sign = wrapped > 0 ? 1.0f : (wrapped < 0 ? -1.0f : 0.0f);
    s = sign * (float)std::sqrt(1.0 - (double)c * c);
}

static Vector3 unitOf(const Vector3& v) { return v / length(v); }

// Swings the eye and the point one unit ahead of it about the axis through the target, and takes the new
// forward from the two; the caller rebuilds the one frame vector the turn changed.
static void swingForward(Camera& cam, Vector3 axis, float angle) {
    float c, s;
    turnCosSin(angle, c, s);
    Vector3 ahead = cam.eye + cam.forward;
    rotateAboutAxis(ahead, cam.target, axis, c, s);
    rotateAboutAxis(cam.eye, cam.target, axis, c, s);
    cam.forward = unitOf(ahead - cam.eye);
}

void cameraYaw(Camera& cam, float angle) {
    swingForward(cam, cam.up, angle);
    cam.right = cross(cam.forward, cam.up);
}

void cameraPitch(Camera& cam, float angle) {
    swingForward(cam, cam.right, angle);
    cam.up = cross(cam.right, cam.forward);
}

void cameraTurn(Camera& cam, const Vector3& axis, float angle) {
    float c, s;
    turnCosSin(angle, c, s);
    Vector3 r = cam.eye + cam.right;
    Vector3 u = cam.eye + cam.up;
    rotateAboutAxis(r, cam.target, axis, c, s);
    rotateAboutAxis(u, cam.target, axis, c, s);
    rotateAboutAxis(cam.eye, cam.target, axis, c, s);
    cam.right = unitOf(r - cam.eye);
    cam.up = unitOf(u - cam.eye);
    cam.forward = cross(cam.up, cam.right);
}

void applyCamera(const Camera& c) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Vector3 ahead = c.eye + c.forward;
    gluLookAt(c.eye.x, c.eye.y, c.eye.z, ahead.x, ahead.y, ahead.z, c.up.x, c.up.y, c.up.z);
}
