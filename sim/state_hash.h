// sim/state_hash.h — a 64-bit hash of the whole simulation, for telling two runs of a match apart.
#pragma once

#include <cstdint>

#include "sim/simulation.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Every field of every unit of the roster (waypoints 0..pathLast), in id order, and the roster's size.
uint64_t unitsHash(const UnitRoster& roster);

// Every mark, every unit's work and the stocks.
uint64_t workHash(const WorkState& work);

// The tick, its game time, unitsHash and the world's sums (the known grid, the viewer counts and, once
// the true world has changed, its changes; once work has started, workHash; each camp there is),
// kept up to date by every write, so reading them costs nothing): equal for two simulations in the same
// state, and different, but for a 2^-64 chance, for two that differ anywhere. Costs one pass over the
// units.
uint64_t stateHash(const Simulation& sim);
