// app/window_mode.h — the window: SDL's start flags, the video mode and the largest window GL can draw.
#pragma once

#include <SDL.h>
#include <cstdint>

#include "app/settings.h"
#include "app/window_guard.h"

// ---------------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------------

// SDL_Init's subsystems: timer and video (0x21). Audio is left to audioStart, which starts it on its
// own: SDL_Init with the audio bit fails outright when no sound driver can start, and a game without
// sound must still run.
constexpr Uint32 sdlInitFlags = SDL_INIT_TIMER | SDL_INIT_VIDEO;
static_assert(sdlInitFlags == 0x21, "SDL 1.2's subsystem bits");

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Sets the SDL video mode (sizes rounded to nearest, and cut down to what the display and GL can hold;
// full screen takes the display's largest mode instead, when SDL names one) and records the granted
// size in the settings' screenWidth and screenHeight; a window gets the same bound as its largest size
// in its hints, and limits learns the display's and the new context's. No surface: SDL_Quit and exit
// status 1.
void setVideoMode(float width, float height, int32_t fullScreenFlag, Settings& settings,
                  WindowLimits& limits);

// A requested window side rounded to nearest and kept within 1..limit (limit 0: unknown, then X's
// 32767); NaN gives 1.
int32_t clampWindowSide(float requested, int32_t limit);
