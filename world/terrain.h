// world/terrain.h — the generated landscape: rolling ground, lakes, trees, rock layers, sealed cave
// pockets and the solid border ring, all from closed-form terms of the column coordinates (no seed).
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// (Re)creates the three grids for the current world size and fills worldGrid with the landscape;
// knownGrid becomes all unseen (interior Border, ring Air) and visitGrid all zero. The same sizes and
// arguments always give the same world. A column only ever writes its levels 1..worldHeight (and a
// tree's leaves into its four side columns), so odd arguments can neither open the border ring nor reach
// into another column, and every level loop is bounded by the world height. A world size below 0 or
// above maxWorldSize, or memory that cannot be had, leaves all three grids absent (cells null); the
// floods and the vision walks then do nothing.
void generateTerrain(int32_t low, int32_t waterLevel, int32_t high);

constexpr int32_t maxWorldSize = 65534; // per axis, so that size + 2 and the strides stay in range
