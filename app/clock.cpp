// app/clock.cpp — the frame clock.
#include "app/clock.h"

#include <SDL.h>

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

FrameClock frameClock = {};

static uint32_t sdlTicks() { return SDL_GetTicks(); }
uint32_t (*clockTickSource)() = sdlTicks;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Tick values are compared and subtracted in unsigned 32-bit arithmetic, so the counter's wrap after
// 2^32 ms needs no correction.
static int32_t ticksBetween(uint32_t from, uint32_t to) { return (int32_t)(to - from); }

void clockStart() {
    FrameClock& c = frameClock;
    c.baseTicks = (int32_t)clockTickSource();
    c.lastTicks = (int32_t)((uint32_t)c.baseTicks - 10u);
    c.prevNowMs = -10;
    c.nowMs = 0;
    c.framesPerSecond = c.framesInWindow;
    c.fpsWindowStartMs = c.nowMs;
    c.framesInWindow = 0;
}

void clockResume() {
    FrameClock& c = frameClock;
    uint32_t t = clockTickSource();
    c.baseTicks = (int32_t)((uint32_t)c.baseTicks + (uint32_t)ticksBetween((uint32_t)c.lastTicks, t));
    c.lastTicks = (int32_t)t;
}

void clockTick(int32_t step) {
    FrameClock& c = frameClock;
    if (step == 0) {
        uint32_t t = clockTickSource();
        int32_t elapsed = ticksBetween((uint32_t)c.lastTicks, t);
        if (elapsed < 0) // the counter went backwards: shift the base so game time holds still
            c.baseTicks = (int32_t)((uint32_t)c.baseTicks + (uint32_t)elapsed);
        c.lastTicks = (int32_t)t;
        c.nowMs = ticksBetween((uint32_t)c.baseTicks, t);
        c.frameDeltaMs = gameMsBetween(c.prevNowMs, c.nowMs);
        c.prevNowMs = c.nowMs;
    } else {
        c.frameDeltaMs = step;
        c.nowMs = gameMsAfter(c.nowMs, step);
    }
    if (gameMsBetween(c.fpsWindowStartMs, c.nowMs) >= 1000) {
        c.framesPerSecond = c.framesInWindow;
        c.fpsWindowStartMs = c.nowMs;
        c.framesInWindow = 0;
    } else {
        c.framesInWindow += 1;
    }
}
