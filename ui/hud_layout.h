// ui/hud_layout.h — where the heads-up parts lie on the screen, and which of them a pointer position
// falls on: the portraits, the health bars, the command buttons and the minimap.
//
// Positions are window pixels from the top-left, as the mouse reports them; pixel (x, y) covers the
// square from (x, y) to (x + 1, y + 1). The layout depends on nothing but the window's size, the number
// of selected units and the minimap's projected corners, so the hit test is a pure function.
#pragma once

#include <cstdint>

#include "render/camera.h"
#include "units/box_selection.h"
#include "world/minimap.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// The minimap's flat square as the camera shows it, corners in the order of world (x, z) = (0, 0),
// (0, 1024), (1024, 1024), (1024, 0), as window positions from the top-left edge of the window (pixel
// (x, y) spans x..x + 1 and y..y + 1). valid is 0 when any corner lies behind the near plane: then
// nothing of the screen is the minimap.
struct ScreenQuad {
    ScreenPoint corner[4];
    int32_t valid; // truth value
};

enum class HudPart { None, Portrait, HealthBar, Button, Minimap };

struct HudTarget {
    HudPart part;
    int32_t index; // Portrait, HealthBar: 0 for the rightmost (the lowest-numbered selected unit), 1 the
                   // next to its left; Button: slot 1 (bottom-right corner) to 5; otherwise 0
};

constexpr int32_t portraitSize = 48;  // pixels, square, from the top-right corner leftwards
constexpr int32_t buttonSize = 32;    // pixels, square, from the bottom-right corner leftwards
constexpr int32_t commandSlots = 5;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// One side of the heads-up display's own window at a scale of scalePercent (100 to 200; anything else
// counts as 100): the window's side divided by the scale, at least 1. The portraits, health bars,
// command card and heads-up text are laid out and drawn in that window, stretched over the real one,
// so they all grow together and stay inside it.
int32_t hudSide(int32_t side, int32_t scalePercent);

// The heads-up part at pixel (x, y) of a width x height window with selectedCount units selected: a
// command button (only while any unit is selected), else a portrait (48 x 48, top row), else a health
// bar (44 x 8 under each portrait, overlapping its lowest 4 rows, which count as the portrait), else
// the minimap, else none. The sizes are those of the heads-up window at scalePercent (hudSide); the
// minimap's quad is in the real window's positions. Positions outside the window are none.
HudTarget hudTargetAt(int32_t x, int32_t y, int32_t width, int32_t height, int32_t selectedCount,
                      const ScreenQuad& minimap, int32_t scalePercent = 100);

// Where the camera shows the minimap's flat square (minimapCentreIn, 2 x 2 units) in a width x height
// window, through the game's perspective, at `place`.
ScreenQuad minimapScreenQuad(const Camera& camera, int32_t width, int32_t height,
                             const MinimapPlace& place = {});

// Where (x, y) falls on the minimap's square: u along world x and v along world z, both 0..1, through
// the perspective map of the square onto its projected corners (so a point halfway across the picture is
// not halfway across the world when the square is seen at a slant). False outside the quad, for an
// invalid or degenerate quad, and for a non-finite position.
bool minimapSpotAt(const ScreenQuad& quad, float x, float y, float& u, float& v);
