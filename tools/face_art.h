// tools/face_art.h — the overlay sheet: a 512 x 512 image with the unit portrait (48 x 48 at the top-left)
// and, in the 32 x 32 grid numbered left to right and top to bottom, the button background (tile 240)
// and five command icons (tiles 244 to 248).
//
// The overlay is drawn with the alpha test on and blending off, so a partly transparent pixel would come
// out fully opaque and an edge smoothed by alpha would turn jagged. Portrait and icons are therefore fully
// opaque: each icon is painted onto its own copy of the button background, so it looks the same whether
// or not the background tile under it shows through.
#pragma once

#include <cmath>

#include "tools/art_canvas.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

constexpr int faceSheetSize = 512;
constexpr int portraitSize = 48;
constexpr int buttonSize = 32;
constexpr int buttonBackgroundTile = 240;
constexpr int firstIconTile = 244; // move, stop, attack, build, patrol: tiles 244 to 248

const Colour unitBlue = {32, 64, 255, 255}; // the units' body colour
const Colour inkColour = {10, 12, 28, 255}; // outlines

// ---------------------------------------------------------------------------------------------------
// Painting helpers
// ---------------------------------------------------------------------------------------------------

// A shape filled by colourAt with an outline `outline` pixels wide around it, painted in the box
// (x0, y0)-(x1, y1) of the sheet, offset by (ox, oy).
template <typename ColourAt, typename Distance>
void paintOutlined(ImageBuffer& sheet, int ox, int oy, int x0, int y0, int x1, int y1, float outline,
                   ColourAt colourAt, Distance distanceAt) {
    auto local = [&](float px, float py) { return distanceAt(px - ox, py - oy); };
    paintShape(sheet, ox + x0, oy + y0, ox + x1, oy + y1, inkColour,
               [&](float px, float py) { return local(px, py) - outline; });
    paintShaded(
        sheet, ox + x0, oy + y0, ox + x1, oy + y1,
        [&](float px, float py) { return colourAt(px - ox, py - oy); }, local);
}

// The bevelled panel of a button in the 32 x 32 square at (left, top): a dark rim, light upper and left
// edges, dark lower and right edges, and a softly graded face.
inline void paintButtonPanel(ImageBuffer& sheet, int left, int top) {
    for (int y = 0; y < buttonSize; y++)
        for (int x = 0; x < buttonSize; x++) {
            int fromEdge = std::min(std::min(x, y), std::min(buttonSize - 1 - x, buttonSize - 1 - y));
            Colour c;
            if (fromEdge == 0)
                c = inkColour;
            else if (fromEdge <= 2) {
                bool lit = x + y < buttonSize - 1; // the upper-left triangle of the rim catches the light
                c = lit ? (fromEdge == 1 ? rgb(150, 170, 220) : rgb(112, 130, 188))
                        : (fromEdge == 1 ? rgb(22, 28, 58) : rgb(34, 42, 80));
            } else {
                float t = (float)y / buttonSize;
                c = mix(rgb(78, 96, 150), rgb(46, 58, 104), t);
                c = shade(c, 0.97f + 0.06f * hashUnit(x, y, 240));
            }
            setPixel(sheet, left + x, top + y, c);
        }
}

// A vertical light-to-dark shading for a glyph filled with base, lighter at the top of its box.
inline auto glyphShade(Colour base, float top, float bottom) {
    return [=](float, float py) {
        float t = std::clamp((py - top) / (bottom - top), 0.0f, 1.0f);
        return mix(mix(base, rgb(255, 255, 255), 0.35f), shade(base, 0.8f), t);
    };
}

// A soft shadow under a glyph, down and to the right, so it stands off the panel.
template <typename Distance> void paintGlyphShadow(ImageBuffer& sheet, int ox, int oy, Distance distanceAt) {
    paintShape(sheet, ox + 3, oy + 3, ox + buttonSize - 3, oy + buttonSize - 3, rgb(0, 0, 16, 110),
               [&](float px, float py) { return distanceAt(px - ox - 1.5f, py - oy - 1.5f) - 1.0f; });
}

// ---------------------------------------------------------------------------------------------------
// Icons (each in a 32 x 32 square at (ox, oy), drawn over a button panel already there)
// ---------------------------------------------------------------------------------------------------

// Move: a broad arrow pointing right.
inline void paintMoveIcon(ImageBuffer& sheet, int ox, int oy) {
    const float arrow[] = {6, 13, 16, 13, 16, 7, 26, 16, 16, 25, 16, 19, 6, 19};
    auto shape = [&](float px, float py) { return polygonDistance(px, py, arrow, 7); };
    paintGlyphShadow(sheet, ox, oy, shape);
    paintOutlined(sheet, ox, oy, 3, 3, 28, 28, 1.2f, glyphShade(rgb(96, 226, 112), 7, 25), shape);
}

// Stop: a red square with a light inner edge.
inline void paintStopIcon(ImageBuffer& sheet, int ox, int oy) {
    auto shape = [](float px, float py) { return boxDistance(px, py, 8, 8, 24, 24, 2); };
    paintGlyphShadow(sheet, ox, oy, shape);
    paintOutlined(sheet, ox, oy, 5, 5, 27, 27, 1.2f, glyphShade(rgb(232, 58, 48), 8, 24), shape);
    paintShape(sheet, ox + 9, oy + 9, ox + 23, oy + 23, rgb(255, 190, 180, 150), [&](float px, float py) {
        float d = boxDistance(px - ox, py - oy, 8, 8, 24, 24, 2);
        return std::fabs(d + 2.2f) - 0.5f; // a thin ring just inside the edge
    });
}

// Attack: a sword from the lower left to the upper right, blade, guard, grip and pommel.
inline void paintAttackIcon(ImageBuffer& sheet, int ox, int oy) {
    const float blade[] = {11.5f, 17.5f, 23, 6, 26, 5, 25, 8, 14.5f, 20.5f};
    auto bladeShape = [&](float px, float py) { return polygonDistance(px, py, blade, 5); };
    auto guardShape = [](float px, float py) {
        return strokeDistance(px, py, 8.5f, 15.5f, 16.5f, 23.5f, 2.6f);
    };
    auto gripShape = [](float px, float py) { return strokeDistance(px, py, 11, 21, 7.5f, 24.5f, 2.6f); };
    auto pommelShape = [](float px, float py) { return circleDistance(px, py, 6.5f, 25.5f, 2.1f); };
    auto whole = [&](float px, float py) {
        return std::min(std::min(bladeShape(px, py), guardShape(px, py)),
                        std::min(gripShape(px, py), pommelShape(px, py)));
    };
    paintGlyphShadow(sheet, ox, oy, whole);
    paintShape(sheet, ox + 2, oy + 2, ox + 29, oy + 29, inkColour,
               [&](float px, float py) { return whole(px - ox, py - oy) - 1.2f; });
    Colour steel = rgb(214, 224, 236), gold = rgb(236, 188, 60), leather = rgb(120, 72, 40);
    paintShaded(
        sheet, ox + 2, oy + 2, ox + 29, oy + 29,
        [&](float px, float py) {
            // the edge above the blade's ridge is lit, the one below in shade
            float side = (px - ox) + (py - oy) - 31.5f;
            return side < 0 ? mix(steel, rgb(255, 255, 255), 0.4f) : shade(steel, 0.78f);
        },
        [&](float px, float py) { return bladeShape(px - ox, py - oy); });
    paintShaded(
        sheet, ox + 2, oy + 2, ox + 29, oy + 29, [&](float, float) { return leather; },
        [&](float px, float py) { return gripShape(px - ox, py - oy); });
    paintShaded(sheet, ox + 2, oy + 2, ox + 29, oy + 29, glyphShade(gold, oy + 15.0f, oy + 26.0f),
                [&](float px, float py) {
                    return std::min(guardShape(px - ox, py - oy), pommelShape(px - ox, py - oy));
                });
}

// Build: a hammer leaning to the right: a wooden handle and, across its top, an iron head with a flat
// striking face on one side and a tapered peen on the other.
inline void paintBuildIcon(ImageBuffer& sheet, int ox, int oy) {
    const float ux = 0.70710678f, uy = 0.70710678f;  // along the head, across the handle
    const float vx = 0.70710678f, vy = -0.70710678f; // up the handle
    const float cx = 19.5f, cy = 12.5f;              // the head's centre, on the handle's line
    auto corner = [&](float along, float up, float* out) {
        out[0] = cx + ux * along + vx * up, out[1] = cy + uy * along + vy * up;
    };
    float head[12];
    corner(-8.0f, 3.6f, head); // the striking face, full height
    corner(-2.0f, 3.6f, head + 2);
    corner(6.5f, 2.0f, head + 4); // the peen narrows
    corner(6.5f, -2.0f, head + 6);
    corner(-2.0f, -3.6f, head + 8);
    corner(-8.0f, -3.6f, head + 10);
    auto headShape = [&](float px, float py) { return polygonDistance(px, py, head, 6); };
    auto handleShape = [](float px, float py) {
        return strokeDistance(px, py, 6.5f, 26.5f, 19.5f, 13.5f, 3.8f);
    };
    auto whole = [&](float px, float py) { return std::min(headShape(px, py), handleShape(px, py)); };
    paintGlyphShadow(sheet, ox, oy, whole);
    paintShape(sheet, ox + 1, oy + 1, ox + 30, oy + 30, inkColour,
               [&](float px, float py) { return whole(px - ox, py - oy) - 1.2f; });
    paintShaded(sheet, ox + 1, oy + 1, ox + 30, oy + 30,
                glyphShade(rgb(200, 136, 74), oy + 13.0f, oy + 27.0f),
                [&](float px, float py) { return handleShape(px - ox, py - oy); });
    paintShaded(sheet, ox + 1, oy + 1, ox + 30, oy + 30,
                glyphShade(rgb(176, 186, 204), oy + 3.0f, oy + 22.0f),
                [&](float px, float py) { return headShape(px - ox, py - oy); });
}

// An arrow head whose tip lies at (tx, ty), pointing along the unit direction (dx, dy).
inline float arrowHeadDistance(float px, float py, float tx, float ty, float dx, float dy, float length,
                               float halfWidth) {
    float bx = tx - dx * length, by = ty - dy * length;
    const float corners[] = {
        tx, ty, bx - dy * halfWidth, by + dx * halfWidth, bx + dy * halfWidth, by - dx * halfWidth};
    return polygonDistance(px, py, corners, 3);
}

// Patrol: two arrows chasing each other round a loop.
inline void paintPatrolIcon(ImageBuffer& sheet, int ox, int oy) {
    const float pi = 3.14159265f, cx = 16, cy = 16, r = 8;
    auto shape = [&](float px, float py) {
        float d = 1e9f;
        for (int k = 0; k < 2; k++) {
            float a0 = k * pi + 0.35f, a1 = a0 + pi - 1.15f; // each arrow runs a little under half a turn
            d = std::min(d, arcDistance(px, py, cx, cy, r, a0, a1, 3.2f));
            float tipAngle = a1 + 0.55f; // the head carries on along the circle
            float tx = cx + r * std::cos(tipAngle), ty = cy + r * std::sin(tipAngle);
            float dx = -std::sin(tipAngle), dy = std::cos(tipAngle); // clockwise tangent, y down
            d = std::min(d, arrowHeadDistance(px, py, tx, ty, dx, dy, 6.0f, 4.6f));
        }
        return d;
    };
    paintGlyphShadow(sheet, ox, oy, shape);
    paintOutlined(sheet, ox, oy, 2, 2, 29, 29, 1.2f, glyphShade(rgb(80, 208, 255), 6, 26), shape);
}

// ---------------------------------------------------------------------------------------------------
// Portrait
// ---------------------------------------------------------------------------------------------------

// A cheerful soldier in the units' blue helmet and tunic, on a dark framed panel; 48 x 48 at (0, 0).
inline void paintPortrait(ImageBuffer& sheet) {
    const int size = portraitSize;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float glow = std::max(0.0f, 1 - std::hypot(x + 0.5f - 24, y + 0.5f - 20) / 26);
            Colour c = mix(rgb(34, 46, 88), rgb(14, 18, 40), (float)y / size);
            setPixel(sheet, x, y, mix(c, rgb(84, 110, 176), glow * glow * 0.8f));
        }
    Colour skin = rgb(246, 202, 160);
    auto skinShade = [&](float px, float py) { // light from the upper left
        float t = std::clamp((px - 14) / 22 * 0.5f + (py - 20) / 20 * 0.5f, 0.0f, 1.0f);
        return mix(mix(skin, rgb(255, 236, 214), 0.4f), shade(skin, 0.84f), t);
    };
    auto blueShade = [&](float top, float bottom) {
        return [=](float px, float py) {
            // lit at the upper left, the units' own blue across the middle, shaded at the lower right
            float t = std::clamp((py - top) / (bottom - top) * 0.7f + (px - 10) / 28 * 0.3f, 0.0f, 1.0f);
            if (t < 0.3f) return mix(mix(unitBlue, rgb(255, 255, 255), 0.3f), unitBlue, t / 0.3f);
            if (t < 0.65f) return unitBlue;
            return mix(unitBlue, shade(unitBlue, 0.6f), (t - 0.65f) / 0.35f);
        };
    };

    // Shoulders in the units' blue, with a collar line.
    auto shoulders = [](float px, float py) { return ellipseDistance(px, py, 24, 52, 21, 13); };
    paintOutlined(sheet, 0, 0, 0, 34, 47, 47, 1.2f, blueShade(38, 48), shoulders);
    paintShape(sheet, 16, 38, 32, 47, rgb(12, 24, 110),
               [](float px, float py) { return strokeDistance(px, py, 24, 47.5f, 24, 41, 1.3f); });
    // Neck, ears and face.
    paintOutlined(sheet, 0, 0, 18, 32, 30, 42, 1.0f, skinShade,
                  [](float px, float py) { return boxDistance(px, py, 20, 33, 28, 41, 2); });
    for (float ex : {11.5f, 36.5f})
        paintOutlined(sheet, 0, 0, 7, 24, 41, 35, 1.0f, skinShade,
                      [=](float px, float py) { return ellipseDistance(px, py, ex, 29.5f, 2.6f, 3.4f); });
    auto head = [](float px, float py) { return ellipseDistance(px, py, 24, 27.5f, 12, 12.5f); };
    paintOutlined(sheet, 0, 0, 9, 12, 39, 42, 1.1f, skinShade, head);

    // Helmet: a dome over the brow with a brim, a light crest and a shine.
    auto dome = [](float px, float py) {
        float d = circleDistance(px, py, 24, 24, 14);
        return std::max(d, py - 23.0f); // cut flat where the brim begins
    };
    auto brim = [](float px, float py) { return boxDistance(px, py, 8.5f, 20.5f, 39.5f, 26, 2.5f); };
    paintOutlined(sheet, 0, 0, 7, 7, 41, 28, 1.2f, blueShade(9, 24), dome);
    paintOutlined(
        sheet, 0, 0, 6, 18, 42, 28, 1.2f,
        [&](float px, float py) { return shade(blueShade(18, 28)(px, py), 0.82f); }, brim);
    paintShape(sheet, 21, 9, 27, 21, rgb(226, 236, 255), [](float px, float py) {
        return std::max(strokeDistance(px, py, 24, 8, 24, 20, 3.2f), py - 19.5f);
    });
    paintShape(sheet, 12, 12, 22, 20, rgb(255, 255, 255, 110),
               [](float px, float py) { return ellipseDistance(px, py, 16.5f, 15.5f, 3.6f, 2.2f); });

    // Eyes with a glint, rosy cheeks and a smile.
    for (float ex : {19.5f, 28.5f}) {
        paintShape(sheet, 16, 26, 32, 34, rgb(22, 20, 40),
                   [=](float px, float py) { return ellipseDistance(px, py, ex, 30, 2.1f, 2.7f); });
        paintShape(sheet, 16, 26, 32, 34, rgb(255, 255, 255, 230),
                   [=](float px, float py) { return circleDistance(px, py, ex - 0.5f, 29.0f, 0.45f); });
    }
    for (float cx : {15.5f, 32.5f})
        paintShape(sheet, 12, 31, 36, 37, rgb(240, 120, 120, 110),
                   [=](float px, float py) { return ellipseDistance(px, py, cx, 34, 2.4f, 1.6f); });
    paintShape(sheet, 17, 31, 31, 39, rgb(126, 48, 40), [](float px, float py) {
        return arcDistance(px, py, 24, 32, 4.6f, 0.5f, 3.14159265f - 0.5f, 1.5f);
    });

    // A frame like the buttons' rim, so that portraits side by side stay apart.
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            int fromEdge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
            if (fromEdge == 0)
                setPixel(sheet, x, y, inkColour);
            else if (fromEdge == 1)
                setPixel(sheet, x, y, x + y < size - 1 ? rgb(140, 160, 214) : rgb(30, 36, 70));
        }
}

// ---------------------------------------------------------------------------------------------------
// Sheet
// ---------------------------------------------------------------------------------------------------

// The whole sheet; everything outside the portrait and the six buttons is transparent. Release with
// freeImage.
inline ImageBuffer* makeFaceSheet() {
    ImageBuffer* sheet = createImage(faceSheetSize, faceSheetSize);
    if (!sheet) return nullptr;
    paintPortrait(*sheet);
    auto tileLeft = [](int tile) { return (tile % 16) * buttonSize; };
    auto tileTop = [](int tile) { return (tile / 16) * buttonSize; };
    paintButtonPanel(*sheet, tileLeft(buttonBackgroundTile), tileTop(buttonBackgroundTile));
    void (*const icons[5])(ImageBuffer&, int, int) = {paintMoveIcon, paintStopIcon, paintAttackIcon,
                                                      paintBuildIcon, paintPatrolIcon};
    for (int i = 0; i < 5; i++) {
        int tile = firstIconTile + i;
        paintButtonPanel(*sheet, tileLeft(tile), tileTop(tile));
        icons[i](*sheet, tileLeft(tile), tileTop(tile));
    }
    return sheet;
}
