// tools/terrain_art.h — the terrain atlas: a 256 x 256 image of 16 x 16 tiles, tile n for block code n
// (column n mod 16, row n div 16 from the top).
//
// Every tile joins itself without a seam, because neighbouring blocks repeat it. Water fills tiles 3, 4,
// 19 and 20: the water animation shows a one-tile window that slides up to one tile right and down over
// that 2 x 2 block, and every face of a lake shows the same window, so the window's content must join
// itself at every offset. That holds only for a pattern that repeats every 16 pixels, so the four tiles
// carry one 16-pixel pattern and the block joins itself and its neighbours at any offset.
#pragma once

#include <cmath>

#include "tools/art_canvas.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

constexpr int atlasSize = 256; // pixels per side
constexpr int tileSize = 16;   // pixels per tile side; 16 tiles per row

// ---------------------------------------------------------------------------------------------------
// Tiles
// ---------------------------------------------------------------------------------------------------

// Fills tile `tile` of the atlas with colourAt(x, y), x and y 0..15 from the tile's top-left.
template <typename ColourAt> void paintTile(ImageBuffer& atlas, int tile, ColourAt colourAt) {
    int left = (tile % 16) * tileSize, top = (tile / 16) * tileSize;
    for (int y = 0; y < tileSize; y++)
        for (int x = 0; x < tileSize; x++) setPixel(atlas, left + x, top + y, colourAt(x, y));
}

inline Colour earthAt(int x, int y) {
    float n = tiledFractal((float)x, (float)y, 8, tileSize, 11);
    float clods = tiledNoise((float)x, (float)y, 4, tileSize, 13);
    Colour c = shade(rgb(84, 59, 26), 0.8f + 0.35f * n);
    if (clods > 0.68f) c = shade(c, 0.82f); // darker, damper lumps
    float grit = hashUnit(x, y, 12);
    if (grit > 0.95f)
        c = mix(c, rgb(140, 112, 76), 0.7f); // pale grains of sand and stone
    else if (grit < 0.06f)
        c = shade(c, 0.72f);
    return c;
}

inline Colour grassAt(int x, int y) {
    float n = tiledFractal((float)x, (float)y, 8, tileSize, 21);
    Colour c = mix(rgb(30, 108, 27), rgb(50, 150, 40), n);
    float blade = hashUnit(x, y, 22);
    if (blade > 0.88f)
        c = mix(c, rgb(104, 184, 64), 0.6f); // sunlit tips
    else if (blade < 0.12f)
        c = shade(c, 0.74f);
    return c;
}

// One 16-pixel water pattern: three crossing wave trains bent by noise, with whole numbers of waves per
// tile so that it repeats; light where crests meet. Translucent, alpha 168 to 194.
inline Colour waterAt(int x, int y) {
    const float turn = 6.2831853f;
    float bendA = tiledFractal((float)x, (float)y, 8, tileSize, 31);
    float bendB = tiledFractal((float)x, (float)y, 8, tileSize, 33);
    float waveA = std::sin(turn * (x + y) / tileSize + 5.0f * bendA);
    float waveB = std::sin(turn * (2 * x - y) / tileSize + 5.0f * bendB);
    float waveC = std::sin(turn * (x - 3 * y) / tileSize + 3.0f * (bendA - bendB));
    float height = (waveA + waveB + 0.6f * waveC) / 5.2f + 0.5f; // 0..1
    Colour c = mix(rgb(8, 62, 192), rgb(34, 122, 248), height);
    c = mix(c, rgb(176, 222, 255), std::pow(std::max(0.0f, height - 0.7f) / 0.3f, 1.2f) * 0.8f);
    c.a = 168 + 26 * height;
    return c;
}

// Bark: wavering ridges over a dark brown, periodic in both directions.
inline Colour trunkAt(int x, int y) {
    float wobble = 2.5f * (tiledNoise(0, (float)y, 8, tileSize, 51) - 0.5f);
    float u = x + wobble;
    float ridge = 0.7f * tiledNoise(u, 0, 4, tileSize, 52) + 0.3f * tiledNoise(u, (float)y, 2, tileSize, 53);
    Colour bark = rgb(62, 50, 18);
    Colour c = shade(bark, 0.72f + 0.6f * ridge);
    if (ridge < 0.3f) c = shade(bark, 0.5f); // the cracks between the ridges
    return c;
}

// Leaves on a jittered 4 x 4 grid, each a pointed oval at its own angle, with a few left out so that
// light shows through. Alpha is 0 or 255 only, since leaves are drawn with the alpha test and no
// blending. Later leaves lie over earlier ones; each is lit from the upper left.
inline Colour leavesAt(int x, int y) {
    int top = -1;
    float topAlong = 0, topAcross = 0, topLength = 1;
    for (int i = 0; i < 16; i++) {
        if (hashUnit(i, 4, 61) < 0.2f) continue; // a gap in the crown
        float cx = (i % 4) * 4 + 2 + 2.4f * (hashUnit(i, 0, 61) - 0.5f);
        float cy = (i / 4) * 4 + 2 + 2.4f * (hashUnit(i, 1, 61) - 0.5f);
        float angle = 6.2831853f * hashUnit(i, 2, 61);
        float length = 3.0f + 1.0f * hashUnit(i, 3, 61);
        float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
        dx -= tileSize * std::round(dx / tileSize); // nearest copy on the torus
        dy -= tileSize * std::round(dy / tileSize);
        float along = dx * std::cos(angle) + dy * std::sin(angle);
        float across = -dx * std::sin(angle) + dy * std::cos(angle);
        float halfWidth = 0.62f * length * (1 - (along / length) * (along / length)); // pointed at both ends
        if (std::fabs(along) < length && std::fabs(across) < halfWidth)
            top = i, topAlong = along, topAcross = across / std::max(halfWidth, 0.01f), topLength = length;
    }
    if (top < 0) return rgb(0, 0, 0, 0);
    float angle = 6.2831853f * hashUnit(top, 2, 61);
    float lightSide = topAcross * (std::cos(angle) - std::sin(angle)); // across-axis facing up-left
    Colour c = mix(rgb(26, 78, 30), rgb(62, 132, 52), std::clamp(0.5f - 0.5f * lightSide, 0.0f, 1.0f));
    c = shade(c, 0.9f + 0.2f * hashUnit(top, 5, 61));
    if (std::fabs(topAcross) < 0.18f && std::fabs(topAlong) < topLength * 0.8f)
        c = shade(c, 0.78f); // the vein
    if (std::fabs(topAcross) > 0.8f) c = shade(c, 0.72f);
    return c;
}

// Seen air out of sight: one even, dark blue-grey shade laid on the ground under it, so that what no
// unit sees now reads as dimmed at a glance, without patterns that would move as the units walk. Thin
// enough that the ground under it keeps its colours.
inline Colour fogAt(int, int) { return rgb(18, 22, 34, 112); }

// Cobbles: cells around seven seed points on a torus, each a little lighter towards its upper left,
// with dark mortar where two cells meet.
inline Colour stoneAt(int x, int y) {
    float nearest = 1e9f, second = 1e9f, nearDx = 0, nearDy = 0;
    int nearestSeed = 0;
    for (int i = 0; i < 7; i++) {
        float dx = x + 0.5f - hashUnit(i, 0, 93) * tileSize, dy = y + 0.5f - hashUnit(i, 1, 93) * tileSize;
        dx -= tileSize * std::round(dx / tileSize); // distances on the torus keep the tile seamless
        dy -= tileSize * std::round(dy / tileSize);
        float d = std::hypot(dx, dy);
        if (d < nearest)
            second = nearest, nearest = d, nearestSeed = i, nearDx = dx, nearDy = dy;
        else if (d < second)
            second = d;
    }
    Colour base = rgb(105, 105, 108);
    if (second - nearest < 0.8f) return shade(base, 0.5f);
    float tone = 0.86f + 0.24f * hashUnit(nearestSeed, 2, 93);
    float light = std::clamp(-(nearDx + nearDy) / 10, -0.5f, 0.5f);
    float grain = tiledNoise((float)x, (float)y, 2, tileSize, 92);
    return shade(base, tone + 0.16f * light + 0.12f * (grain - 0.5f));
}

// The camp's walls: upright planks of warm timber, four to a tile with dark seams between them, bound
// by a dark beam along the top and the bottom and a red band of cloth across the middle, so that the
// 2 x 2 x 2 camp reads as one building and as nothing the terrain makes.
inline Colour campAt(int x, int y) {
    if (y <= 1 || y >= tileSize - 2) return rgb(52, 34, 18);
    if (y == 7 || y == 8) return shade(rgb(170, 40, 32), 0.9f + 0.2f * tiledNoise((float)x, 0, 4, tileSize, 102));
    if (x % 4 == 0) return rgb(70, 46, 24);
    const float grain = tiledNoise((float)(x / 4), (float)y, 2, tileSize, 101);
    return shade(rgb(176, 122, 66), 0.8f + 0.3f * grain + 0.06f * (float)((x / 4) % 2));
}

// ---------------------------------------------------------------------------------------------------
// Atlas
// ---------------------------------------------------------------------------------------------------

// The whole atlas; unused tiles are transparent. Release with freeImage.
inline ImageBuffer* makeTerrainAtlas() {
    ImageBuffer* atlas = createImage(atlasSize, atlasSize);
    if (!atlas) return nullptr;
    paintTile(*atlas, 1, earthAt);
    paintTile(*atlas, 2, grassAt);
    for (int tile : {3, 4, 19, 20}) paintTile(*atlas, tile, waterAt);
    paintTile(*atlas, 5, trunkAt);
    paintTile(*atlas, 6, leavesAt);
    paintTile(*atlas, 7, [](int, int) { return rgb(0, 0, 0); });
    paintTile(*atlas, 8, fogAt);
    paintTile(*atlas, 9, stoneAt);
    paintTile(*atlas, 10, campAt);
    return atlas;
}
