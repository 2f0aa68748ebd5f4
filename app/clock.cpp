// app/clock.cpp — the frame clock.
#include "app/clock.h"

#include <SDL.h>

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Tick values are compared and subtracted in unsigned 32-bit arithmetic, so the counter's wrap after
// 2^32 ms needs no correction.
static int32_t ticksBetween(uint32_t from, uint32_t to) { return (int32_t)(to - from); }

static uint32_t readTicks(const FrameClock& c) { return c.tickSource ? c.tickSource() : SDL_GetTicks(); }

// Both lastTicks and viewMs start 10 ms back, so the two times meet at the first sampled tick.
// Started at counter 5000 and ticked at 5016, the frame is 26 ms, and nowMs and viewMs are both
// 16.
void clockStart(FrameClock& c) {
    c.baseTicks = (int32_t)readTicks(c);
    c.lastTicks = (int32_t)((uint32_t)c.baseTicks - 10u);
    c.viewMs = -10;
    c.nowMs = 0;
    c.paused = 0;
    c.framesPerSecond = c.framesInWindow;
    c.fpsWindowStartMs = c.nowMs;
    c.framesInWindow = 0;
}

void clockStartAt(FrameClock& c, int32_t nowMs) {
    clockStart(c);
    // The base may wrap below zero: counter 5000 with nowMs 60000 gives -55000, and 5000 less that
    // is 60000 again.
    c.baseTicks = (int32_t)((uint32_t)c.baseTicks - (uint32_t)nowMs);
    c.lastTicks = (int32_t)((uint32_t)c.baseTicks + (uint32_t)nowMs - 10u);
    c.viewMs = gameMsAfter(nowMs, -10);
    c.nowMs = nowMs;
    c.fpsWindowStartMs = nowMs;
}

// With base 1000, last tick 5000 and counter 8000, the base becomes 4000, so game time is still
// 4000.
void clockResume(FrameClock& c) {
    uint32_t t = readTicks(c);
    c.baseTicks = (int32_t)((uint32_t)c.baseTicks + (uint32_t)ticksBetween((uint32_t)c.lastTicks, t));
    c.lastTicks = (int32_t)t;
}

void clockTick(FrameClock& c, int32_t step) {
    if (step == 0) {
        uint32_t t = readTicks(c);
        int32_t elapsed = ticksBetween((uint32_t)c.lastTicks, t);
        // A counter gone backwards or a pause: shift the base so that game time holds still.
        if (elapsed < 0 || c.paused) c.baseTicks = (int32_t)((uint32_t)c.baseTicks + (uint32_t)elapsed);
        // Only after the base has taken the negative step may it become 0, or game time would
        // drop.
        if (elapsed < 0) elapsed = 0;
        c.lastTicks = (int32_t)t;
        c.nowMs = ticksBetween((uint32_t)c.baseTicks, t);
        c.frameDeltaMs = elapsed;
    } else {
        c.frameDeltaMs = step;
        if (!c.paused) c.nowMs = gameMsAfter(c.nowMs, step);
    }
    c.viewMs = gameMsAfter(c.viewMs, c.frameDeltaMs);
    // The tick that closes a window is not counted in either window.
    if (gameMsBetween(c.fpsWindowStartMs, c.viewMs) >= 1000) {
        c.framesPerSecond = c.framesInWindow;
        c.fpsWindowStartMs = c.viewMs;
        c.framesInWindow = 0;
    } else {
        c.framesInWindow += 1;
    }
}

void clockSetPaused(FrameClock& c, bool paused) { c.paused = paused ? -1 : 0; }

void holdGameTimeAt(FrameClock& c, int32_t ms) {
    // At nowMs 1030 held at 1000, the base moves on by 30, so the next sample counts from 1000.
    // View time is left alone.
    const int32_t excess = gameMsBetween(ms, c.nowMs);
    if (excess <= 0) return;
    c.baseTicks = (int32_t)((uint32_t)c.baseTicks + (uint32_t)excess);
    c.nowMs = ms;
}
