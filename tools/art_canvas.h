// tools/art_canvas.h — the drawing kit of the art generator: colours, seeded hash noise that wraps, and
// anti-aliased shapes from signed distances.
//
// Drawing coordinates are image pixels with the origin at the TOP-left, as a person reads the image; the
// canvas flips them into the ImageBuffer's bottom-row-first storage. Nothing here reads a clock or an
// unseeded generator: the same calls always give the same pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/png_image.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct Colour {
    float r, g, b, a; // 0..255 each; a is opacity
};

// ---------------------------------------------------------------------------------------------------
// Colours and pixels
// ---------------------------------------------------------------------------------------------------

inline Colour rgb(float r, float g, float b, float a = 255) { return Colour{r, g, b, a}; }

inline Colour mix(Colour p, Colour q, float t) {
    return Colour{p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

// Multiplies the colour channels, not the opacity.
inline Colour shade(Colour c, float factor) { return Colour{c.r * factor, c.g * factor, c.b * factor, c.a}; }

inline Colour withAlpha(Colour c, float a) { return Colour{c.r, c.g, c.b, a}; }

inline uint8_t toByte(float v) { return (uint8_t)std::lround(std::clamp(v, 0.0f, 255.0f)); }

inline uint8_t* pixelAt(ImageBuffer& image, int x, int y) {
    return image.pixels + ((size_t)(image.height - 1 - y) * image.width + x) * 4;
}

inline Colour getPixel(ImageBuffer& image, int x, int y) {
    const uint8_t* p = pixelAt(image, x, y);
    return Colour{(float)p[0], (float)p[1], (float)p[2], (float)p[3]};
}

// Pixels outside the image are ignored, so shapes may run over an edge.
inline void setPixel(ImageBuffer& image, int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    uint8_t* p = pixelAt(image, x, y);
    p[0] = toByte(c.r), p[1] = toByte(c.g), p[2] = toByte(c.b), p[3] = toByte(c.a);
}

// Source-over compositing of c, its opacity scaled by coverage (0..1).
inline void blendPixel(ImageBuffer& image, int x, int y, Colour c, float coverage) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || coverage <= 0) return;
    Colour under = getPixel(image, x, y);
    float a = c.a / 255 * std::min(coverage, 1.0f);
    float outA = a + under.a / 255 * (1 - a);
    if (outA <= 0) return;
    auto channel = [&](float top, float bottom) {
        return (top * a + bottom * under.a / 255 * (1 - a)) / outA;
    };
    setPixel(image, x, y,
             Colour{channel(c.r, under.r), channel(c.g, under.g), channel(c.b, under.b), outA * 255});
}

inline void fillRect(ImageBuffer& image, int x0, int y0, int width, int height, Colour c) {
    for (int y = y0; y < y0 + height; y++)
        for (int x = x0; x < x0 + width; x++) setPixel(image, x, y, c);
}

// ---------------------------------------------------------------------------------------------------
// Noise
// ---------------------------------------------------------------------------------------------------

// A well-mixed 32-bit hash of a lattice point and a seed.
inline uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u ^ (uint32_t)x * 0x85EBCA6Bu ^ (uint32_t)y * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Uniform in 0..1 for a lattice point.
inline float hashUnit(int32_t x, int32_t y, uint32_t seed) {
    return (float)(hash3(x, y, seed) >> 8) / 16777215.0f;
}

inline int wrapIndex(int v, int period) { return ((v % period) + period) % period; }

// Smooth value noise in 0..1 with lattice cells `cell` pixels wide that repeats every `period` pixels
// in x and y (period a multiple of cell), so a tile cut at the period joins itself without a seam.
inline float tiledNoise(float x, float y, int cell, int period, uint32_t seed) {
    int cells = period / cell;
    float fx = x / cell, fy = y / cell;
    int ix = (int)std::floor(fx), iy = (int)std::floor(fy);
    float tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto corner = [&](int dx, int dy) {
        return hashUnit(wrapIndex(ix + dx, cells), wrapIndex(iy + dy, cells), seed);
    };
    float top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * tx;
    float bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * tx;
    return top + (bottom - top) * ty;
}

// Octaves of tiledNoise from cell `cell` down to 1 pixel, halving the weight each time; 0..1.
inline float tiledFractal(float x, float y, int cell, int period, uint32_t seed) {
    float sum = 0, weight = 1, total = 0;
    for (int c = cell; c >= 1; c /= 2, weight *= 0.5f, seed += 101) {
        sum += tiledNoise(x, y, c, period, seed) * weight;
        total += weight;
    }
    return sum / total;
}

// ---------------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------------

// Signed distances in pixels, negative inside.
inline float circleDistance(float px, float py, float cx, float cy, float radius) {
    return std::hypot(px - cx, py - cy) - radius;
}

inline float ellipseDistance(float px, float py, float cx, float cy, float rx, float ry) {
    float k = std::hypot((px - cx) / rx, (py - cy) / ry); // approximate, good near the outline
    return (k - 1) * std::min(rx, ry);
}

inline float boxDistance(float px, float py, float x0, float y0, float x1, float y1, float radius = 0) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float qx = std::fabs(px - cx) - ((x1 - x0) / 2 - radius);
    float qy = std::fabs(py - cy) - ((y1 - y0) / 2 - radius);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Distance to the segment a-b, less half the stroke width: a stroke with round caps.
inline float strokeDistance(float px, float py, float ax, float ay, float bx, float by, float width) {
    float vx = bx - ax, vy = by - ay;
    float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return std::hypot(px - ax - vx * t, py - ay - vy * t) - width / 2;
}

// Distance to a simple polygon of n corners given as x, y pairs in either winding.
inline float polygonDistance(float px, float py, const float* corners, int n) {
    float best = 1e30f, sign = 1;
    for (int i = 0, j = n - 1; i < n; j = i, i++) {
        float ax = corners[2 * i], ay = corners[2 * i + 1], bx = corners[2 * j], by = corners[2 * j + 1];
        float ex = bx - ax, ey = by - ay, wx = px - ax, wy = py - ay;
        float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        best = std::min(best, (wx - ex * t) * (wx - ex * t) + (wy - ey * t) * (wy - ey * t));
        bool above = py >= ay, belowNext = py<by, left = ex * wy> ey * wx;
        if ((above && belowNext && left) || (!above && !belowNext && !left)) sign = -sign;
    }
    return sign * std::sqrt(best);
}

// A stroke along the circle arc from angle a0 to a1 (radians, a1 > a0, y down so angles turn
// clockwise on screen), with round ends.
inline float arcDistance(float px, float py, float cx, float cy, float radius, float a0, float a1,
                         float width) {
    const float turn = 6.28318531f;
    float a = std::atan2(py - cy, px - cx);
    while (a < a0) a += turn;
    while (a >= a0 + turn) a -= turn;
    if (a <= a1) return std::fabs(std::hypot(px - cx, py - cy) - radius) - width / 2;
    float e0 = std::hypot(px - cx - radius * std::cos(a0), py - cy - radius * std::sin(a0));
    float e1 = std::hypot(px - cx - radius * std::cos(a1), py - cy - radius * std::sin(a1));
    return std::min(e0, e1) - width / 2;
}

// Coverage of a pixel by a shape from the signed distance at its centre: a one-pixel ramp.
inline float coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Blends colour over every pixel of the box x0..x1, y0..y1 (inclusive) by the coverage of the shape
// whose signed distance `distanceAt(px, py)` gives at pixel centres.
template <typename Distance>
void paintShape(ImageBuffer& image, int x0, int y0, int x1, int y1, Colour colour, Distance distanceAt) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            blendPixel(image, x, y, colour, coverage(distanceAt(x + 0.5f, y + 0.5f)));
}

// The same with a colour that varies over the shape: colourAt(px, py) at pixel centres.
template <typename ColourAt, typename Distance>
void paintShaded(ImageBuffer& image, int x0, int y0, int x1, int y1, ColourAt colourAt, Distance distanceAt) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            float px = x + 0.5f, py = y + 0.5f;
            blendPixel(image, x, y, colourAt(px, py), coverage(distanceAt(px, py)));
        }
}
