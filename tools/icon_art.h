// tools/icon_art.h — the game's icon: one grass block seen from above a corner, drawn at any size from the
// same grass and earth the terrain atlas uses.
//
// The block is three faces of a cube in an isometric view: the grass top, and two earth sides with a
// fringe of grass along their top edges, the sides darker as if lit from above. Each icon pixel is the
// mean of 4 x 4 samples, so the edges are smooth at 16 px as at 256 px; outside the block is transparent.
#pragma once

#include <cmath>

#include "tools/art_canvas.h"
#include "tools/terrain_art.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Solves p = origin + a * alongA + b * alongB for (a, b); true when p lies on that face (both in 0..1).
inline bool onFace(float px, float py, const float origin[2], const float alongA[2], const float alongB[2],
                   float& a, float& b) {
    const float det = alongA[0] * alongB[1] - alongA[1] * alongB[0];
    const float dx = px - origin[0], dy = py - origin[1];
    a = (dx * alongB[1] - dy * alongB[0]) / det;
    b = (alongA[0] * dy - alongA[1] * dx) / det;
    return a >= 0 && a < 1 && b >= 0 && b < 1;
}

// A side face's texel: grass down to a ragged edge about a quarter of the way down, earth below.
inline Colour sideAt(int x, int y) {
    const int fringe = 3 + (int)(hashUnit(x, 0, 31) * 2.5f);
    return y < fringe ? shade(grassAt(x, y), 0.92f) : earthAt(x, y);
}

// The colour at (u, v), both 0..1 from the icon's top-left corner; transparent off the block.
inline Colour iconSampleAt(float u, float v) {
    // The cube's corners: top, upper left and right, centre, lower left (the rest follow from these).
    const float top[2] = {0.5f, 0.04f}, upLeft[2] = {0.07f, 0.28f}, upRight[2] = {0.93f, 0.28f};
    const float centre[2] = {0.5f, 0.52f}, downLeft[2] = {0.07f, 0.74f};
    auto edge = [](const float from[2], const float to[2], float out[2]) {
        out[0] = to[0] - from[0];
        out[1] = to[1] - from[1];
    };
    float toRight[2], toLeft[2], down[2], leftToCentre[2], centreToRight[2];
    edge(top, upRight, toRight);
    edge(top, upLeft, toLeft);
    edge(upLeft, downLeft, down);
    edge(upLeft, centre, leftToCentre);
    edge(centre, upRight, centreToRight);
    float a = 0, b = 0;
    if (onFace(u, v, top, toRight, toLeft, a, b)) return grassAt((int)(a * tileSize), (int)(b * tileSize));
    if (onFace(u, v, upLeft, leftToCentre, down, a, b))
        return shade(sideAt((int)(a * tileSize), (int)(b * tileSize)), 0.78f);
    if (onFace(u, v, centre, centreToRight, down, a, b))
        return shade(sideAt((int)(a * tileSize), (int)(b * tileSize)), 0.6f);
    return rgb(0, 0, 0, 0);
}

// The icon, size x size pixels; null for a size below 1 or above 1024. Release with freeImage.
inline ImageBuffer* makeIcon(int size) {
    if (size < 1 || size > 1024) return nullptr;
    ImageBuffer* icon = createImage(size, size);
    if (!icon) return nullptr;
    const int samples = 4; // per axis
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float r = 0, g = 0, b = 0, a = 0; // colour weighted by opacity, so edges do not darken
            for (int sy = 0; sy < samples; sy++)
                for (int sx = 0; sx < samples; sx++) {
                    Colour c = iconSampleAt((x + (sx + 0.5f) / samples) / size, (y + (sy + 0.5f) / samples) / size);
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            const float n = (float)(samples * samples);
            setPixel(*icon, x, y, a > 0 ? rgb(r / a, g / a, b / a, a / n) : rgb(0, 0, 0, 0));
        }
    return icon;
}
