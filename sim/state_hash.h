// sim/state_hash.h — a 64-bit hash of the whole simulation, for telling two runs of a match apart.
#pragma once

#include <cstdint>

#include "sim/simulation.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Every field of every unit of the roster (waypoints 0..pathLast), in id order, and the roster's size.
uint64_t unitsHash(const UnitRoster& roster);

// The tick, its game time, unitsHash and the world's two sums (the known grid and the viewer counts,
// kept up to date by every write, so reading them costs nothing) and a mission's progress: equal for two simulations in the same
// state, and different, but for a 2^-64 chance, for two that differ anywhere. Costs one pass over the
// units.
uint64_t stateHash(const Simulation& sim);
