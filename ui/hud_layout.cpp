// ui/hud_layout.cpp — the heads-up parts' rectangles and the minimap's perspective map.
#include "ui/hud_layout.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------------------------------

namespace {

// The portrait column (0 the rightmost) whose 48 pixels hold x, or -1 left of the window's right edge's
// reach; the column of each pixel is counted from the right edge.
int32_t columnFromRight(int32_t x, int32_t width, int32_t columnWidth) {
    if (x >= width) return -1;
    return (width - 1 - x) / columnWidth;
}

} // namespace

int32_t hudSide(int32_t side, int32_t scalePercent) {
    if (scalePercent < 100 || scalePercent > 200) scalePercent = 100;
    const int32_t scaled = (int32_t)((int64_t)side * 100 / scalePercent);
    return scaled < 1 ? 1 : scaled;
}

// The rectangles are tested in the heads-up window: the pointer's pixel (x, y) maps to the one whose
// stretched square holds its top-left corner, (x * w / width, y * h / height) rounded down.
HudTarget hudTargetAt(int32_t px, int32_t py, int32_t windowWidth, int32_t windowHeight,
                      int32_t selectedCount, const ScreenQuad& minimap, int32_t scalePercent) {
    const HudTarget none{HudPart::None, 0};
    if (px < 0 || py < 0 || px >= windowWidth || py >= windowHeight) return none;
    const int32_t width = hudSide(windowWidth, scalePercent), height = hudSide(windowHeight, scalePercent);
    const int32_t x = (int32_t)((int64_t)px * width / windowWidth),
                  y = (int32_t)((int64_t)py * height / windowHeight);
    if (selectedCount > 0 && y >= height - buttonSize) {
        int32_t slot = columnFromRight(x, width, buttonSize) + 1;
        if (slot <= commandSlots) return HudTarget{HudPart::Button, slot};
    }
    if (selectedCount > 0 && y < portraitSize + 4) {
        int32_t column = columnFromRight(x, width, portraitSize);
        if (column < selectedCount) {
            if (y < portraitSize) return HudTarget{HudPart::Portrait, column};
            // The bar spans 44 of the column's 48 pixels, from its left edge.
            if (x < width - portraitSize * column - 4) return HudTarget{HudPart::HealthBar, column};
        }
    }
    float u, v;
    if (minimapSpotAt(minimap, px + 0.5f, py + 0.5f, u, v)) return HudTarget{HudPart::Minimap, 0};
    return none;
}

// ---------------------------------------------------------------------------------------------------
// The minimap's map
// ---------------------------------------------------------------------------------------------------

// projectToWindow gives pixel rows (a point on GL's row r lands on y = height - 1 - r); the quad is in
// positions, where the top edge of the window is y = 0, one more.
ScreenQuad minimapScreenQuad(const Camera& camera, int32_t width, int32_t height, const MinimapPlace& place) {
    ScreenQuad quad{};
    const Vector3 m = minimapCentreIn(camera, width, height, place);
    const Vector3 square[4] = {Vector3(m.x - 1, m.y, m.z - 1), Vector3(m.x - 1, m.y, m.z + 1),
                               Vector3(m.x + 1, m.y, m.z + 1), Vector3(m.x + 1, m.y, m.z - 1)};
    for (int i = 0; i < 4; ++i) {
        ScreenPoint p = projectToWindow(camera, width, height, square[i]);
        if (!p.inFront) return ScreenQuad{};
        quad.corner[i] = ScreenPoint{p.x, p.y + 1, true};
    }
    quad.valid = -1;
    return quad;
}

namespace {

double cross(const ScreenPoint& o, const ScreenPoint& a, const ScreenPoint& b) {
    return ((double)a.x - o.x) * ((double)b.y - o.y) - ((double)a.y - o.y) * ((double)b.x - o.x);
}

// A square seen through a perspective projection is a convex quad; anything else (a corner behind
// the eye, a quad folded or seen edge-on) is no place to click.
bool isConvex(const ScreenQuad& q) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        double c = cross(q.corner[i], q.corner[(i + 1) % 4], q.corner[(i + 2) % 4]);
        if (!std::isfinite(c) || c == 0) return false;
        int s = c > 0 ? 1 : -1;
        if (sign && s != sign) return false;
        sign = s;
    }
    return true;
}

} // namespace

// The unit square's projective map onto the quad, worked out in closed form from its four corners, then
// inverted by its adjugate (the common scale of the adjugate cancels in the division).
bool minimapSpotAt(const ScreenQuad& quad, float x, float y, float& u, float& v) {
    if (!quad.valid || !std::isfinite(x) || !std::isfinite(y) || !isConvex(quad)) return false;
    // p0..p3 are the images of square corners (0, 0), (1, 0), (1, 1), (0, 1) in (u, v).
    const ScreenPoint p[4] = {quad.corner[0], quad.corner[3], quad.corner[2], quad.corner[1]};
    const double dx1 = p[1].x - p[2].x, dx2 = p[3].x - p[2].x, dx3 = p[0].x - p[1].x + p[2].x - p[3].x;
    const double dy1 = p[1].y - p[2].y, dy2 = p[3].y - p[2].y, dy3 = p[0].y - p[1].y + p[2].y - p[3].y;
    const double den = dx1 * dy2 - dx2 * dy1;
    if (den == 0) return false;
    const double g = (dx3 * dy2 - dx2 * dy3) / den, h = (dx1 * dy3 - dx3 * dy1) / den;
    const double a = p[1].x - p[0].x + g * p[1].x, b = p[3].x - p[0].x + h * p[3].x, c = p[0].x;
    const double d = p[1].y - p[0].y + g * p[1].y, e = p[3].y - p[0].y + h * p[3].y, f = p[0].y;
    // Adjugate of [[a, b, c], [d, e, f], [g, h, 1]] applied to (x, y, 1).
    const double su = (e - f * h) * x + (c * h - b) * y + (b * f - c * e);
    const double sv = (f * g - d) * x + (a - c * g) * y + (c * d - a * f);
    const double sw = (d * h - e * g) * x + (b * g - a * h) * y + (a * e - b * d);
    if (sw == 0 || !std::isfinite(su / sw) || !std::isfinite(sv / sw)) return false;
    const double ru = su / sw, rv = sv / sw, slack = 1e-6; // rounding at the edges themselves
    if (ru < -slack || ru > 1 + slack || rv < -slack || rv > 1 + slack) return false;
    u = (float)std::fmin(std::fmax(ru, 0.0), 1.0);
    v = (float)std::fmin(std::fmax(rv, 0.0), 1.0);
    return true;
}
