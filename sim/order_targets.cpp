// sim/order_targets.cpp — the column tops of the true world and the cells orders on blocks go to.
#include "sim/order_targets.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

Cell columnTopCell(const World& world, int x, int z) {
    if (x < 1 || z < 1 || x > world.sizeX || z > world.sizeZ || world.height < 1 ||
        !gridFitsWorld(world, world.worldGrid))
        return Cell(-1, -1, -1);
    // Scanning down from the top makes the first hit the highest block, so caves below it are
    // passed over. With height 64, a top block at y 10 gives 11, one at 64 gives 64.
    for (int y = world.height; y >= 1; --y)
        if (blockAt(world.worldGrid, x, y, z) != Air) return Cell(x, std::min(y + 1, world.height), z);
    return Cell(x, 1, z);
}

Cell orderTargetOnBlock(const World& world, const Cell& block) {
    if (cellInGrid(world, block) && gridFitsWorld(world, world.knownGrid) &&
        knownAt(world, block.x, block.y, block.z) == Border)
        return columnTopCell(world, block.x, block.z);
    // Also reached when the block lies outside the grid or knownGrid does not fit the world;
    // unlike columnTopCell, y is not held at world.height.
    return block + Cell(0, 1, 0);
}
