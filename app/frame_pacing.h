// app/frame_pacing.h — how often the frame loop goes round and when it draws: at most the frame cap's
// rate (the display's refresh by default), held by sleeping where the driver does not wait for the
// display; and a view where nothing moves but the water drawn only when the water's picture steps.
#pragma once

#include <cstdint>

struct Game;

// ---------------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------------

constexpr int32_t fallbackRefreshHz = 60; // where the display's rate cannot be learnt
constexpr int32_t minRefreshHz = 20; // a display that claims less (or more than the most) is not believed
constexpr int32_t maxRefreshHz = 1000;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// What the last frame drawn showed that can change with no input: compared each round to tell whether
// the picture would differ.
struct DrawnPicture {
    float camera[15];        // eye, target, forward, right, up
    float viewBox[6];        // min, max
    float hoveredCell[3];    // the cursor box, the drag's layer
    int32_t hoveredUnit;     // its box
    int32_t framesPerSecond; // the heads-up text's figure
    int32_t waterStep;       // waterAnimationStep of the game time drawn
};

// Made by initGame, the display's rate learnt with every window; the rest belongs to the frame loop.
struct FramePacing {
    int32_t displayHz;       // the display's refresh rate, fallbackRefreshHz where unknown
    int32_t pacedHz;         // the rate the deadlines below are for; 0 before the first paced frame
    uint32_t baseTicks;      // real ms (SDL's counter) at which frame 0 of the paced run was due
    int32_t framesSinceBase; // frames of the paced run since baseTicks, fewer than pacedHz
    int32_t drawDue;         // truth value: the next round draws whatever else holds (an input came)
    DrawnPicture drawn;      // of the last frame drawn
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The frames a second the loop is held to for a Settings::frameCap: the display's rate for 0, none (0)
// for -1 or below, else the cap itself.
int32_t cappedFramesPerSecond(int32_t frameCap, int32_t displayHz);

// The ms to sleep before the next frame at `hz` frames a second is due, counting that frame as paced.
// Frame k of a run is due at baseTicks + k * 1000 / hz in whole ms, so the rate holds exactly over each
// second whatever the rounding of single frames. A frame more than one period late starts a new run at
// `nowTicks` instead of hurrying to catch up, and so does a counter that went back, a new rate, or none
// (hz <= 0, which always gives 0). The counter's 32-bit wrap is continuous.
uint32_t paceWaitMs(FramePacing& pacing, int32_t hz, uint32_t nowTicks);

// Sleeps until the next frame is due at the settings' cap; nothing when the cap is unlimited.
void paceFrame(Game& game);

// Whether the frame about to be drawn would differ from the last one drawn: an input came since, the
// cap is unlimited, a unit walks, an order's markers fade, the view, camera, cursor or heads-up figure
// changed, or the water's picture stepped (only while the world mesh holds water).
bool frameWanted(const Game& game);

// Keeps what the frame just drawn showed, for frameWanted, and clears drawDue.
void noteFrameDrawn(Game& game);

// The display's refresh rate in whole Hz, from the X server's RandR modes for the screen part under
// the game's window; fallbackRefreshHz where there is no window, no RandR or no believable rate.
int32_t displayRefreshHz();
