// render/inversion.h — the whole-screen colour inversion drawn over every finished screen when it is set.
#pragma once

#include <cstdint>

// XORs every pixel of the width x height window with white, turning each channel v into 255 - v.
// Expects the pixel projection and texturing off; leaves the logic operation disabled.
void invertScreen(int32_t width, int32_t height);
