// render/window_point.cpp — the look-at and perspective projection of one point.
#include "render/window_point.h"

#include <cmath>

#include "render/projection.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The look-at's frame is rebuilt as GL builds it (side = forward x up, then up = side x forward), so a
// camera whose up has drifted a little from square still lands on the pixel GL draws.
WindowPoint windowPointOf(const Camera& camera, const Vector3& p, int32_t width, int32_t height) {
    const WindowPoint none = {offWindow, offWindow, 0};
    if (width <= 0 || height <= 0) return none;
    const float forwardLength = length(camera.forward);
    if (!(forwardLength > 0)) return none;
    const Vector3 f = camera.forward / forwardLength;
    Vector3 s = cross(f, camera.up);
    const float sideLength = length(s);
    if (!(sideLength > 0)) return none;
    s = s / sideLength;
    const Vector3 u = cross(s, f), v = p - camera.eye;
    const double depth = dot(f, v);
    if (!(depth > 0)) return none; // NaN too
    const double focal = 1 / std::tan(verticalFieldOfView(width, height) * 3.14159265358979 / 360);
    const double ndcX = dot(s, v) / depth * focal * height / width, ndcY = dot(u, v) / depth * focal;
    const double x = (ndcX + 1) / 2 * width, y = (1 - ndcY) / 2 * height;
    if (!std::isfinite(x) || !std::isfinite(y)) return none;
    // Far beyond the window only the side matters: the clamp keeps the values within float's range.
    auto clampOff = [](double c) { return (float)(c < offWindow ? offWindow : c > -offWindow ? -offWindow : c); };
    return {clampOff(x), clampOff(y), -1};
}
