// sim/exploration.h — the explored region at the start of a game: a flood from a start cell through
// open cells within a sphere, copied from the true world into the known world in two passes.
#pragma once

#include "sim/grid.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Pass one. Copies into knownGrid every cell reachable from start through non-solid cells of worldGrid
// whose squared distance from start is at most radiusSquared, together with the solid cells that bound
// them (revealed, not entered), and marks each with 1 in visitGrid. visitGrid must be zero in the region.
// A start outside the grid, or absent grids, does nothing.
void floodReveal(World& world, const Cell& start, int64_t radiusSquared);

// Pass two, with the same arguments after floodReveal: walks the marked region again, turns its Air into
// Fog in knownGrid, leaves its other cells' true codes, and clears the marks so that visitGrid is zero
// for the viewer counts of the vision walks. Without a preceding floodReveal it changes nothing.
void floodToFog(World& world, const Cell& start, int64_t radiusSquared);
