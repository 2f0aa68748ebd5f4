// sim/simulation.h — the whole simulated match: the world, the units and the tick counter, advanced
// only by simTick, 50 ms of game time a tick, whatever the frame rate.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/camp.h"
#include "sim/commands.h"
#include "sim/grid.h"
#include "sim/path_finding.h"
#include "sim/unit.h"
#include "sim/vision.h"
#include "sim/work.h"
#include "sim/world_change.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr int32_t tickMs = 50; // game time of one tick; every step length is a whole number of them

// Made with the match (set-up or load) and released with it. The roster's slot index is a unit's id:
// the roster is made once per match and never shrinks, so a slot never changes meaning and an id is
// never given to another unit.
struct Simulation {
    World world;           // the true and known worlds and the viewer counts; owned
    SightTree sightTree;   // built once at start-up, the same for every match; owned
    PathSearch pathSearch; // scratch of the path searches; owned
    UnitRoster roster;     // owned; slot 0 is never a unit
    int32_t tick;          // ticks run since the match began
    int32_t timeMs;        // game time of the last tick, in ms (wraps with game time)
    std::vector<CellChange> worldChanges; // every change of the true world since generation, in order
    WorkState work;                       // the sides' marks and stocks, the units' work
    Camp camps[sideCount] = {};           // each side's camp; put down by setUpCamps
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Whether game time nowMs has reached the next tick: the frame loop runs ticks while this holds.
bool simTickDue(const Simulation& sim, int32_t nowMs);

// Restarts the tick counter for a match whose game time is timeMs (a new game: 0; a load: its time).
void startSimulationAt(Simulation& sim, int32_t timeMs);

// Advances the match by one tick: the game time moves on by tickMs, then the commands are carried out
// in their order (each validated first; a refused one changes nothing and is reported), then every
// walking unit whose step has ended takes its next one, then patrols that came to a halt turn round.
// Returns what happened, in that order.
std::vector<SimEvent> simTick(Simulation& sim, const std::vector<SimCommand>& commands);

// The reason `command` would be refused in the simulation as it stands before its tick; Refusal::None
// when it would be carried out, but for what hangs on the match as it runs: a work command's own
// conditions (workRefusal, sim/work.h, which needs the path search's scratch) and a camp command's
// (campRefusal, sim/camp.h: the camp, its queue, the stock), which simTick asks next. So a save's queued
// commands pass this check on a roster of sides alone.
Refusal commandRefusal(const Simulation& sim, const SimCommand& command, int32_t tick);
