// app/main_loop.h — the inputs of a running game and the frame loop.
#pragma once

#include <SDL.h>
#include <cstdint>

#include "ui/input_event.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------------

constexpr int32_t meshRebuildIntervalMs = 30; // game time between two rebuilds of the frame loop, at least

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// One input of a running game, after what every screen does with it (app/shell_input.h): Escape to
// the options, the cursor layer during a drag, the mouse buttons as orders.
void applyGameInput(Game& game, const InputEvent& in);

// Translates one SDL event and applies it to the running game.
void handleGameEvent(Game& game, const SDL_Event& event);

// True when the world mesh is dirty and 30 ms of game time have passed since the last rebuild; requests
// in between merge into the one flag.
bool meshRebuildDue(const Game& game);

// One tick of the match (simTick) with the commands queued for it or before, which leave the queue; its
// state hash goes to tickHashes and, with the commands it was given, to the match's replay; its events
// set the order markers, sound the order and the footsteps, and mark the mesh dirty when a unit stepped.
void runNextTick(Game& game);

// runNextTick as often as the clock's game time has passed since the last tick: none, one or several.
void runDueTicks(Game& game);

// One iteration of the frame loop: draw, swap, clock, events, camera and view, the ticks due, throttled
// rebuild.
void runFrame(Game& game);

// Runs frames until quitRequested is set; the iteration that sees the request still finishes.
void runFrameLoop(Game& game);
