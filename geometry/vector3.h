// geometry/vector3.h — the one value type for positions, directions and cells, and its scalar helpers.
//
// Every stored component is a 32-bit float; where a product or sum feeds a further operation the
// intermediate is carried in double and rounded once, when stored. A cell is named by a whole-numbered
// Vector3; (-1, -1, -1) stands for "no cell".
#pragma once

#include <string>

struct Vector3 {
    float x, y, z;

    Vector3() : x(0), y(0), z(0) {}
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    Vector3& operator+=(const Vector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
};

// ---------------------------------------------------------------------------------------------------
// Arithmetic
// ---------------------------------------------------------------------------------------------------

inline Vector3 operator+(Vector3 a, const Vector3& b) { return a += b; }
inline Vector3 operator-(Vector3 a, const Vector3& b) { return a -= b; }
inline Vector3 operator*(Vector3 v, float s) { return v *= s; }
inline Vector3 operator*(float s, Vector3 v) { return v *= s; }
inline Vector3 operator/(Vector3 v, float s) { return v /= s; }

// Component-wise equality: -1 when all three pairs compare equal, else 0 (NaN never equals).
inline int operator==(const Vector3& a, const Vector3& b) {
    return (a.x == b.x && a.y == b.y && a.z == b.z) ? -1 : 0;
}

inline void clear(Vector3& v) { v = Vector3(); }

// a x b, with each difference of products taken in double before it is stored.
Vector3 cross(const Vector3& a, const Vector3& b);
float dot(const Vector3& a, const Vector3& b);
float length(const Vector3& v);    // 0 for the zero vector
Vector3 floorOf(const Vector3& v); // each component towards minus infinity

// Whether p lies in the box with corners a and b, given in either order, bounds included.
bool withinCorners(const Vector3& p, const Vector3& a, const Vector3& b);

// "(x, y, z)", each component as printf's "%.7g" writes the float widened to double.
std::string toText(const Vector3& v);

// ---------------------------------------------------------------------------------------------------
// Scalar helpers
// ---------------------------------------------------------------------------------------------------

// a - b * floor(a / b), rounded to float: the result takes the sign of b.
float floorMod(float a, float b);

// Brings an angle in radians into -pi..pi. Mixes the double 3.14159265358979 with the float 2*pi on
// purpose: wrapAngle(0) is 8.742278e-08, not 0, and both ends of the range give 3.1415925.
float wrapAngle(float x);

// Rotates the pair (p, q) by the angle whose cosine is c and sine is s.
void rotatePair(float& p, float& q, float c, float s);

// Rotates point about the line through pivot along the unit axis; a positive sine turns +x towards +z
// about +y.
void rotateAboutAxis(Vector3& point, const Vector3& pivot, const Vector3& axis, float c, float s);

// Which side of the line a->b the 2-D point c lies on (x and y only): 1, -1, or 0 when collinear.
int orientSign(const Vector3& a, const Vector3& b, const Vector3& c);
