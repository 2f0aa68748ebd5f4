// audio/placement.cpp — pan, on-screen level and wind level.
#include "audio/placement.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

namespace {

// How far `p` lies outside 0..size, as a share of the size: 0 inside.
float outside(float p, float size) {
    // The offset is negative here, so it is negated to give a positive share. Callers reject sizes
    // of 0 or less first, which keeps the divisions valid.
    if (p < 0.0f) return -p / size;
    if (p > size) return (p - size) / size;
    return 0.0f;
}

} // namespace

float screenPan(float screenX, int32_t screenWidth) {
    // Only NaN differs from itself. Without this test it would pass both clamps below, since each
    // comparison with it is false.
    if (screenWidth <= 0 || !(screenX == screenX)) return 0.0f;
    float pan = 2.0f * screenX / (float)screenWidth - 1.0f;
    if (pan < -1.0f) pan = -1.0f;
    if (pan > 1.0f) pan = 1.0f;
    return pan * panSpread;
}

float onScreenLevel(float screenX, float screenY, int32_t screenWidth, int32_t screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0 || !(screenX == screenX) || !(screenY == screenY)) return 0.0f;
    float beyond = outside(screenX, (float)screenWidth);
    float below = outside(screenY, (float)screenHeight);
    // The larger overshoot decides and the two are not added. In an 800-wide window, x = 1000
    // gives 0.25 beyond and a level of 0.5.
    if (below > beyond) beyond = below;
    float level = 1.0f - 2.0f * beyond;
    return level > 0.0f ? level : 0.0f;
}

float windLevel(float height) {
    if (!(height > windFromHeight)) return 0.0f;
    if (height >= windFullHeight) return 1.0f;
    float t = (height - windFromHeight) / (windFullHeight - windFromHeight);
    // A cubic with zero slope at both ends: height 55 gives t = 0.25 and a level of about 0.156.
    return t * t * (3.0f - 2.0f * t);
}
