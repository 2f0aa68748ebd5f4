// world/view_range.h — how far the view box may go in a world: its span, and the range of the min
// corner the player moves. The view's clamp and the saves' checks both read them here, so a save can
// hold every view the game allows and no other.
#pragma once

#include <cmath>
#include <cstdint>

#include "geometry/vector3.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// Cells the view box spans along x, y and z, both corners included: max = min + span - 1.
constexpr int32_t viewBoxSpanX = 64;
constexpr int32_t viewBoxSpanY = 21;
constexpr int32_t viewBoxSpanZ = 64;

struct ViewOriginRange {
    Vector3 low;  // per axis, inclusive; never above high
    Vector3 high; // per axis, inclusive
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The range the view origin is clamped into in a world of these sizes: x and z from 1 until the box's
// far side reaches the last cell (size - span + 1); y from 1 - (spanY - 1), where the box's top row sits
// on layer 1 (the box may reach 20 layers below the world), up to height - spanY + 1. In a world
// smaller than the box an axis has the one value the clamp gives it, its high end.
inline ViewOriginRange viewOriginRange(int32_t sizeX, int32_t height, int32_t sizeZ) {
    const Vector3 high((float)(sizeX - (viewBoxSpanX - 1)), (float)(height - (viewBoxSpanY - 1)),
                       (float)(sizeZ - (viewBoxSpanZ - 1)));
    const Vector3 low(std::fmin(1.0f, high.x), std::fmin((float)(1 - (viewBoxSpanY - 1)), high.y),
                      std::fmin(1.0f, high.z));
    return ViewOriginRange{low, high};
}

// The view box's min corner for an origin within the range: the cell the origin lies in, its y raised
// to layer 1 when the box reaches below the world (rows below it hold nothing to draw).
inline Vector3 viewBoxMinFor(const Vector3& origin) {
    Vector3 cell = floorOf(origin);
    if (cell.y < 1) cell.y = 1;
    return cell;
}

// The origin brought into the range, axis by axis; a not-a-number axis takes the low bound (fmax
// returns the other operand for a not-a-number one).
inline Vector3 clampedViewOrigin(const Vector3& origin, const ViewOriginRange& range) {
    return Vector3(std::fmin(std::fmax(origin.x, range.low.x), range.high.x),
                   std::fmin(std::fmax(origin.y, range.low.y), range.high.y),
                   std::fmin(std::fmax(origin.z, range.low.z), range.high.z));
}
