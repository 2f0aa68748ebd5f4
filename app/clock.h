// app/clock.h — game time: SDL's millisecond counter re-based so that menus and the player's pause never
// count, beside the view's time, which a pause does not stop.
#pragma once

#include <cstdint>

#include "geometry/game_time.h" // gameMsBetween, gameMsAfter: times compare across the wrap

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct FrameClock {
    int32_t baseTicks;        // tick value that corresponds to game time 0
    int32_t nowMs;            // game time in ms, the "now" of every reader this frame
    int32_t lastTicks;        // tick value read at the previous tick or resume
    int32_t frameDeltaMs;     // view ms between the last two ticks: the camera's step, paused or not
    int32_t viewMs;           // the view's time in ms: game time plus every pause since the start; the
                              // camera, the mesh rebuilds and the FPS window run on it
    int32_t paused;           // -1 while the player holds game time still
    int32_t fpsWindowStartMs; // view time at which the current one-second window opened
    int32_t framesInWindow;   // ticks counted in the current window
    int32_t framesPerSecond;  // ticks counted in the last completed window
    uint32_t (*tickSource)(); // where the millisecond counter is read: null for SDL_GetTicks, or a test's own
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Game time 0 starts now, running (a pause ends); the first tick after it reports a frame of at least
// 10 ms.
void clockStart(FrameClock& clock);

// Game time `nowMs` starts now, as clockStart does for 0: a loaded game's clock goes on from its save.
void clockStartAt(FrameClock& clock, int32_t nowMs);

// Removes the time since the last tick from game time (after a menu or a window re-creation).
void clockResume(FrameClock& clock);

// Samples the counter (step 0) or advances by exactly step ms, and closes the FPS window after 1000 ms
// of view time. Game time never jumps: a counter that goes backwards holds it for that frame, and the
// 32-bit wrap is continuous. While paused only the view's time moves on; game time holds still.
void clockTick(FrameClock& clock, int32_t step);

// Holds game time still (`paused` true) or lets it go on from where it stopped, from the last tick on:
// the ms between that tick and the next count for the view alone while paused.
void clockSetPaused(FrameClock& clock, bool paused);

// Holds game time at `ms` when it has run past it, as a pause would: the base moves by the excess, so
// the time neither jumps back for the next frame nor races ahead once the hold ends.
void holdGameTimeAt(FrameClock& clock, int32_t ms);
