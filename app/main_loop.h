// app/main_loop.h — the application flags, the event dispatch of a running game and the frame loop.
#pragma once

#include <SDL.h>
#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

extern int32_t quitRequested;   // -1 once the program is to end
extern int32_t gameStarted;     // -1 once the game set-up is complete
extern int32_t worldMeshDirty;  // non-zero while the view box's mesh must be rebuilt
extern int32_t lastMeshBuildMs; // game time of the frame loop's last rebuild

// SDL_Init's subsystems: timer, audio and video.
constexpr Uint32 sdlInitFlags = 0x31;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Handles one SDL event of a running game: key table, Alt+Return, Escape to the options, mouse buttons,
// resize, quit.
void handleGameEvent(const SDL_Event& event);

// Swaps full screen and windowed: SDL is shut down and started again, which costs a new GL context.
// SDL failing to start again ends the program with status 1 and a line on stderr saying why.
void toggleFullScreen();

// True when the world mesh is dirty and 30 ms of game time have passed since the last rebuild; requests
// in between merge into the one flag.
bool meshRebuildDue();

// One iteration of the frame loop: draw, swap, tick, events, camera and view, unit steps, throttled rebuild.
void runFrame();

// Runs frames until quitRequested is set; the iteration that sees the request still finishes.
void runFrameLoop();
