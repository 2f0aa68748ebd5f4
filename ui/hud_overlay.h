// ui/hud_overlay.h — the selected units' portraits, health bars and command buttons in screen space.
#pragma once

#include <cstdint>

#include "sim/unit.h"
#include "units/selection.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// For the selected units of the roster in roster order, from the top-right corner of a width x height
// window leftwards: a 48 x 48 portrait from the bound texture with a 44 x 8 health bar under it, and,
// when any unit is selected, the five command buttons at the bottom-right. Expects the pixel
// projection, the face texture bound and texturing on; leaves texturing off.
void drawHudOverlay(const UnitRoster& roster, const Selection& selection, int32_t width, int32_t height);
