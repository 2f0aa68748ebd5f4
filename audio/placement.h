// audio/placement.h — where a sound sits: pan and loudness from a place on screen, wind from height.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr float panSpread = 0.8f;        // pan at the window's edges: the far side still hears a little
constexpr float windFromHeight = 40.0f;  // eye height above the view target, cells, where wind begins
constexpr float windFullHeight = 100.0f; // and where it is at full level

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The pan of a source at window pixel column `screenX`: -panSpread at the left edge, 0 in the middle,
// +panSpread at the right edge and beyond; 0 for a window of no width or a position that is not a number.
float screenPan(float screenX, int32_t screenWidth);

// How loud a source at window pixel (screenX, screenY) is heard: 1 anywhere in the window, falling in a
// straight line to 0 at half the window's size beyond an edge; 0 for a window of no size or a position
// that is not a number. (A place behind the eye must be passed as off screen.)
float onScreenLevel(float screenX, float screenY, int32_t screenWidth, int32_t screenHeight);

// The wind's level for an eye `height` cells above the view target: 0 up to windFromHeight, rising
// smoothly to 1 at windFullHeight; 0 for a height that is not a number.
float windLevel(float height);
