// tests/e2e/start_view.h — where the start camera shows things in the 800 x 600 window, and pixel tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "geometry/vector3.h"
#include "render/camera.h"
#include "tests/support/x_session.h"

struct Pixel {
    int x, y; // window pixels from the top-left
};

// Where the start camera puts a view-box point in the 800 x 600 window: the look-at and the 45-degree
// perspective worked out by hand, as the game loads them.
inline Pixel startViewPixel(const Vector3& p) {
    Camera c;
    initCamera(c);
    setCameraStartPose(c);
    Vector3 f = c.forward, s = cross(f, c.up);
    s = s / length(s);
    Vector3 u = cross(s, f), v = p - c.eye;
    double depth = dot(f, v), focal = 1 / std::tan(22.5 * 3.14159265358979 / 180);
    double ndcX = dot(s, v) / depth * focal / (800.0 / 600.0), ndcY = dot(u, v) / depth * focal;
    return {(int)std::lround((ndcX + 1) / 2 * 800), (int)std::lround((1 - ndcY) / 2 * 600)};
}

// The body's own blue, lit and seen through the fog's pale haze: blue well above twice its green, unlike
// the sky (about twice), grass and water.
inline bool isBodyBlue(const uint8_t* p) { return p[2] > 90 && 2 * p[2] > 5 * p[1] && 2 * p[2] > 5 * p[0]; }

// Pixels of the square of `radius` around `at` that pass the test.
inline int countAround(const Picture& picture, Pixel at, int radius, bool (*test)(const uint8_t*)) {
    int n = 0;
    for (int y = at.y - radius; y <= at.y + radius; ++y)
        for (int x = at.x - radius; x <= at.x + radius; ++x)
            if (x >= 0 && y >= 0 && x < picture.width && y < picture.height) n += test(picture.at(x, y));
    return n;
}

// Pixels of the square of `radius` around `at` whose colour changed noticeably between the two pictures.
inline int changedAround(const Picture& a, const Picture& b, Pixel at, int radius) {
    int n = 0;
    for (int y = at.y - radius; y <= at.y + radius; ++y)
        for (int x = at.x - radius; x <= at.x + radius; ++x) {
            if (x < 0 || y < 0 || x >= a.width || y >= a.height || x >= b.width || y >= b.height) continue;
            const uint8_t *p = a.at(x, y), *q = b.at(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
        }
    return n;
}

// The middle of the unit-body pixels within `radius` of `around`, and how many there are.
struct Blob {
    double x = 0, y = 0;
    int count = 0;
};
inline Blob bodyBlob(const Picture& picture, Pixel around, int radius) {
    Blob b;
    for (int y = std::max(0, around.y - radius); y <= std::min(picture.height - 1, around.y + radius); ++y)
        for (int x = std::max(0, around.x - radius); x <= std::min(picture.width - 1, around.x + radius); ++x)
            if (isBodyBlue(picture.at(x, y))) {
                b.x += x;
                b.y += y;
                ++b.count;
            }
    if (b.count) b.x /= b.count, b.y /= b.count;
    return b;
}
