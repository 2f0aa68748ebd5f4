// app/clock.h — game time: SDL's millisecond counter re-based so that pauses never count.
#pragma once

#include <cstdint>

#include "geometry/game_time.h" // gameMsBetween, gameMsAfter: times compare across the wrap

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct FrameClock {
    int32_t baseTicks;        // tick value that corresponds to game time 0
    int32_t nowMs;            // game time in ms, the "now" of every reader this frame
    int32_t prevNowMs;        // nowMs at the previous tick
    int32_t lastTicks;        // tick value read at the previous tick or resume
    int32_t frameDeltaMs;     // game ms between the last two ticks
    int32_t fpsWindowStartMs; // game time at which the current one-second window opened
    int32_t framesInWindow;   // ticks counted in the current window
    int32_t framesPerSecond;  // ticks counted in the last completed window
    uint32_t (*tickSource)(); // where the millisecond counter is read: null for SDL_GetTicks, or a test's own
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Game time 0 starts now; the first tick after it reports a frame of at least 10 ms.
void clockStart(FrameClock& clock);

// Game time `nowMs` starts now, as clockStart does for 0: a loaded game's clock goes on from its save.
void clockStartAt(FrameClock& clock, int32_t nowMs);

// Removes the time since the last tick from game time (after a menu or a window re-creation).
void clockResume(FrameClock& clock);

// Samples the counter (step 0) or advances by exactly step ms, and closes the FPS window after 1000 ms
// of game time. Game time never jumps: a counter that goes backwards holds it for that frame, and the
// 32-bit wrap is continuous.
void clockTick(FrameClock& clock, int32_t step);
