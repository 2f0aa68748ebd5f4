// units/order_targets.h — where the units of one move order go: the cell on top of a column of the true
// world, and distinct free cells around one destination so that units ordered together stand apart.
#pragma once

#include <vector>

#include "geometry/vector3.h"
#include "world/grid.h"

// ---------------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------------

// Cells a spreading walk examines at most: a few hundred units' worth, so that a destination boxed in
// by water or cliffs ends the walk quickly instead of flooding the world.
constexpr int spreadSearchLimit = 4096;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The cell just above the highest non-Air cell of the true world's column (x, z), what a unit would
// stand in there (held at the top layer when the column is full); (x, 1, z) for a column of Air, and
// (-1, -1, -1) for a column outside the interior.
Vector3 columnTopCell(const World& world, int x, int z);

// Up to `count` distinct cells for the units of one order, nearest first: `centre` itself (walkable or
// not: it is where the order's first unit goes), then the walkable cells a breadth-first walk from it
// meets, with the path search's moves and in its order (so every one is reachable from the centre in as
// few moves as possible, and from wherever the centre is). Cells in `taken` (other units' places) are
// passed over but walked through. Fewer than `count` when the walk runs out of cells or reaches
// spreadSearchLimit.
std::vector<Vector3> spreadCells(const World& world, const Vector3& centre, int count,
                                 const std::vector<Vector3>& taken);
