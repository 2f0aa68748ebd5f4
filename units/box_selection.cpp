// units/box_selection.cpp — projection of body boxes and the outline-against-rectangle test.
#include "units/box_selection.h"

#include <algorithm>
#include <cmath>

#include "render/projection.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

ScreenRect rectBetween(float x0, float y0, float x1, float y1) {
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// The look-at and perspective matrices as the game loads them, worked out in double: the view frame
// (s, u, -f) of the eye, then the focal length of the vertical field of view.
ScreenPoint projectToWindow(const Camera& camera, int32_t width, int32_t height, const Vector3& p) {
    const double fx = camera.forward.x, fy = camera.forward.y, fz = camera.forward.z;
    const double fl = std::sqrt(fx * fx + fy * fy + fz * fz);
    const double ux = camera.up.x, uy = camera.up.y, uz = camera.up.z;
    double sx = fy * uz - fz * uy, sy = fz * ux - fx * uz, sz = fx * uy - fy * ux;
    const double sl = std::sqrt(sx * sx + sy * sy + sz * sz);
    if (!(fl > 0) || !(sl > 0) || width <= 0 || height <= 0) return {0, 0, false};
    const double f[3] = {fx / fl, fy / fl, fz / fl};
    sx /= sl, sy /= sl, sz /= sl;
    const double u[3] = {sy * f[2] - sz * f[1], sz * f[0] - sx * f[2], sx * f[1] - sy * f[0]};
    const double vx = (double)p.x - camera.eye.x, vy = (double)p.y - camera.eye.y, vz = (double)p.z - camera.eye.z;
    const double depth = f[0] * vx + f[1] * vy + f[2] * vz;
    if (!(depth > nearPlane)) return {0, 0, false};
    const double focal = 1 / std::tan(verticalFieldOfView(width, height) * 3.14159265358979323846 / 360);
    const double aspect = (double)width / height;
    const double ndcX = (sx * vx + sy * vy + sz * vz) / depth * focal / aspect;
    const double ndcY = (u[0] * vx + u[1] * vy + u[2] * vz) / depth * focal;
    const double row = (ndcY + 1) / 2 * height; // GL's window row, from the bottom
    return {(float)((ndcX + 1) / 2 * width), (float)(height - 1 - row), true};
}

namespace {

struct Point2 {
    double x, y;
};

double turn(const Point2& o, const Point2& a, const Point2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull, counter-clockwise in the (x, y) frame, by the monotone chain; repeats and points on
// an edge are dropped, so 1 or 2 points remain for an outline of no area.
int convexHull(Point2* pts, int n, Point2* hull) {
    std::sort(pts, pts + n, [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    n = (int)(std::unique(pts, pts + n, [](const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; }) - pts);
    if (n < 3) {
        std::copy(pts, pts + n, hull);
        return n;
    }
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    return k - 1; // the last point repeats the first
}

} // namespace

// Separating axes: the rectangle's two, then the normal of every hull edge. Two convex shapes share no
// point exactly when one of these axes separates them; touching counts as sharing.
bool outlineTouchesRect(const ScreenPoint* points, int n, const ScreenRect& rect) {
    constexpr int most = 16;
    if (n < 1 || n > most) return false;
    Point2 pts[most], hull[most + 1];
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (int i = 0; i < n; ++i) {
        if (!points[i].inFront || !std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
        pts[i] = {points[i].x, points[i].y};
        minX = std::min(minX, pts[i].x), maxX = std::max(maxX, pts[i].x);
        minY = std::min(minY, pts[i].y), maxY = std::max(maxY, pts[i].y);
    }
    if (maxX < rect.left || minX > rect.right || maxY < rect.top || minY > rect.bottom) return false;
    const int h = convexHull(pts, n, hull);
    if (h < 2) return true; // one point, inside the rectangle's span on both axes
    const Point2 corners[4] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom},
                               {rect.left, rect.bottom}};
    for (int i = 0; i < h; ++i) {
        const Point2 &a = hull[i], &b = hull[(i + 1) % h];
        bool allOutside = true;
        // Outside is the right of a counter-clockwise edge. A segment (h = 2) is tried in both directions.
        for (const Point2& c : corners) allOutside = allOutside && turn(a, b, c) < 0;
        if (allOutside) return false;
    }
    return true;
}

bool unitBodyTouchesRect(const Unit& unit, const Vector3& drawn, const Vector3& viewMin, const Camera& camera,
                         int32_t width, int32_t height, const ScreenRect& rect) {
    const Vector3 base = drawn - viewMin;
    const float low[3] = {0.1f, 0, 0.1f},
                high[3] = {0.9f, unit.boxSize.y > 0 ? (float)unit.boxSize.y : 1, 0.9f};
    ScreenPoint corners[8];
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner(base.x + (i & 1 ? high[0] : low[0]), base.y + (i & 2 ? high[1] : low[1]),
                             base.z + (i & 4 ? high[2] : low[2]));
        corners[i] = projectToWindow(camera, width, height, corner);
    }
    return outlineTouchesRect(corners, 8, rect);
}
