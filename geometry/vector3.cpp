// geometry/vector3.cpp — Vector3 products, text form and the scalar helpers.
#include "geometry/vector3.h"

#include <cmath>
#include <cstdio>

// ---------------------------------------------------------------------------------------------------
// Products
// ---------------------------------------------------------------------------------------------------

Vector3 cross(const Vector3& a, const Vector3& b) {
    // A product of two floats is exact in double, so only the subtraction and the final cast
    // round. In float, nearly parallel vectors would lose most digits when the two products
    // cancel.
    return Vector3((float)((double)a.y * b.z - (double)a.z * b.y),
                   (float)((double)a.z * b.x - (double)a.x * b.z),
                   (float)((double)a.x * b.y - (double)a.y * b.x));
}

float dot(const Vector3& a, const Vector3& b) {
    return (float)((double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z);
}

// Squaring in double keeps a large component from overflowing: 1e30 squared is beyond float's
// range.
float length(const Vector3& v) {
    return (float)std::sqrt((double)v.x * v.x + (double)v.y * v.y + (double)v.z * v.z);
}

Vector3 floorOf(const Vector3& v) { return Vector3(std::floor(v.x), std::floor(v.y), std::floor(v.z)); }

bool withinCorners(const Vector3& p, const Vector3& a, const Vector3& b) {
    // Each axis orders its own two ends, so a and b may be any opposite corners: (0, 5, 0) and (3,
    // 2, 0) work. A NaN coordinate fails both comparisons.
    auto between = [](float v, float end1, float end2) {
        return end1 <= end2 ? end1 <= v && v <= end2 : end2 <= v && v <= end1;
    };
    return between(p.x, a.x, b.x) && between(p.y, a.y, b.y) && between(p.z, a.z, b.z);
}

std::string toText(const Vector3& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.7g, %.7g, %.7g)", (double)v.x, (double)v.y, (double)v.z);
    return text;
}

// ---------------------------------------------------------------------------------------------------
// Scalar helpers
// ---------------------------------------------------------------------------------------------------

float floorMod(float a, float b) { return (float)(a - (double)b * std::floor((double)a / b)); }

float wrapAngle(float x) {
    const double pi = 3.14159265358979; // this 15-digit decimal, not M_PI
    float s = (float)(x + pi);          // rounded to float before the modulus
    float m = floorMod(s, 6.2831855f);  // the float nearest 2*pi
    float t = (float)(m - pi);
    if ((double)t >= -pi) return t; // compared in double: -pi's float image falls below
    // Reached at the ends of the range: x = 3.1415927 gives s = 6.2831855, m = 0 and t =
    // -3.1415927, just below the double -pi, so a full turn is added and 3.1415925 comes back.
    return (float)(t + 6.28318530717958);
}

void rotatePair(float& p, float& q, float c, float s) {
    // The second formula needs p from before the turn; c = 0, s = 1 takes (1, 0) to (0, 1).
    float oldP = p;
    p = (float)((double)c * p - (double)s * q);
    q = (float)((double)c * q + (double)s * oldP);
}

void rotateAboutAxis(Vector3& point, const Vector3& pivot, const Vector3& axis, float c, float s) {
    Vector3 v = point - pivot;
    // Only the part of v across the axis turns. This projection needs a unit axis, since a longer
    // one would scale it by its squared length.
    Vector3 parallel = axis * dot(v, axis);
    Vector3 perpendicular = v - parallel;
    v = parallel + perpendicular * c + cross(perpendicular, axis) * s;
    point = v + pivot;
}

int orientSign(const Vector3& a, const Vector3& b, const Vector3& c) {
    // With a = (0, 0), b = (1, 0) and c = (0, 1), d is 0 * 0 - 1 * 1, so the result is -1.
    double d = ((double)c.x - a.x) * ((double)b.y - a.y) - ((double)c.y - a.y) * ((double)b.x - a.x);
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
}
