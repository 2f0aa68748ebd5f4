// sim/terrain.h — the generated landscape: rolling ground, lakes, trees, rock layers, sealed cave
// pockets and the solid border ring, all from closed-form terms of the column coordinates (no seed).
#pragma once

#include <cstdint>

#include "sim/grid.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// (Re)creates the world's three grids for its sizes and fills worldGrid with the landscape; knownGrid
// becomes all unseen (interior Border, ring Air: zero as stored, so nothing is written) and visitGrid
// all zero. The same sizes and arguments
// always give the same world. A column only ever writes its levels 1..height (and a tree's leaves into
// its four side columns), so odd arguments can neither open the border ring nor reach into another
// column, and every level loop is bounded by the world height. A world size below 0 or above
// maxWorldSize, or memory that cannot be had, leaves all three grids absent (cells null); the floods and
// the vision walks then do nothing. The columns are filled in slabs side by side, one per usable core.
void generateTerrain(World& world, int32_t low, int32_t waterLevel, int32_t high);

// generateTerrain with the columns cut into `slabs` slabs of whole x planes, each on its own thread
// (the first on the calling thread). The world is the same to the byte for every slab count; fewer
// than 1 counts as 1, and a world too narrow for that many gets fewer. A thread that cannot be started
// leaves its slab to the calling thread.
void generateTerrainInSlabs(World& world, int32_t low, int32_t waterLevel, int32_t high, int slabs);

constexpr int32_t maxWorldSize = 65534; // per axis, so that size + 2 and the strides stay in range
