// render/window_point.cpp — the look-at and perspective projection of points.
#include "render/window_point.h"

#include <cmath>

#include "render/projection.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The look-at's frame is rebuilt as GL builds it (side = forward x up, then up = side x forward), so a
// camera whose up has drifted a little from square still lands on the pixel GL draws.
WindowProjection windowProjection(const Camera& camera, int32_t width, int32_t height) {
    WindowProjection w = {};
    w.width = width;
    w.height = height;
    const float forwardLength = length(camera.forward);
    if (width <= 0 || height <= 0 || !(forwardLength > 0) || !std::isfinite(forwardLength)) return w;
    w.forward = camera.forward / forwardLength;
    w.side = cross(w.forward, camera.up);
    const float sideLength = length(w.side);
    if (!(sideLength > 0) || !std::isfinite(sideLength)) return w;
    w.side = w.side / sideLength;
    w.up = cross(w.side, w.forward);
    w.eye = camera.eye;
    const double focal = 1 / std::tan(verticalFieldOfView(width, height) * 3.14159265358979 / 360);
    w.scale = focal * height / 2; // across: focal / aspect in normalised units times half the width, the same
    w.valid = std::isfinite(camera.eye.x + camera.eye.y + camera.eye.z) ? -1 : 0;
    return w;
}

WindowPoint projectToWindow(const WindowProjection& w, const Vector3& p) {
    const WindowPoint none = {offWindow, offWindow, 0};
    if (!w.valid) return none;
    const Vector3 v = p - w.eye;
    const double depth = dot(w.forward, v);
    if (!(depth > 0)) return none; // NaN too
    const double x = w.width / 2.0 + dot(w.side, v) / depth * w.scale;
    const double y = w.height / 2.0 - dot(w.up, v) / depth * w.scale;
    if (!std::isfinite(x) || !std::isfinite(y)) return none;
    // Far beyond the window only the side matters: the clamp keeps the values within float's range.
    auto held = [](double c) { return (float)(c < offWindow ? offWindow : c > -offWindow ? -offWindow : c); };
    return {held(x), held(y), -1};
}

WindowPoint windowPointOf(const Camera& camera, const Vector3& p, int32_t width, int32_t height) {
    return projectToWindow(windowProjection(camera, width, height), p);
}
