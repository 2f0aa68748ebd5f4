// sim/order_targets.h — where an order on a block goes: the cell on top of it, or for unexplored land
// the cell on top of a column of the true world.
#pragma once

#include "sim/cell.h"
#include "sim/grid.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The cell just above the highest non-Air cell of the true world's column (x, z), what a unit would
// stand in there (held at the top layer when the column is full); (x, 1, z) for a column of Air, and
// (-1, -1, -1) for a column outside the interior.
Cell columnTopCell(const World& world, int x, int z);

// The world cell on which an order on the block at world cell `block` goes: the cell on top of it, or,
// for a block not yet explored (whose known code says nothing of the true world), the cell on top of the
// true world's column there.
Cell orderTargetOnBlock(const World& world, const Cell& block);
