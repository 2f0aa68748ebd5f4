// render/screen.h — the window's size in pixels, as the video mode last granted it.
//
// The video code of the shell writes it; everything that draws or picks in window pixels reads it.
#pragma once

#include <cstdint>

extern int32_t screenWidth;  // window width in pixels: requested, then what SDL granted
extern int32_t screenHeight; // window height in pixels
