// sim/order_targets.cpp — the column tops of the true world and the cells orders on blocks go to.
#include "sim/order_targets.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

Vector3 columnTopCell(const World& world, int x, int z) {
    if (x < 1 || z < 1 || x > world.sizeX || z > world.sizeZ || world.height < 1 ||
        !gridFitsWorld(world, world.worldGrid))
        return Vector3(-1, -1, -1);
    for (int y = world.height; y >= 1; --y)
        if (blockAt(world.worldGrid, x, y, z) != Air) return Vector3((float)x, (float)std::min(y + 1, world.height), (float)z);
    return Vector3((float)x, 1, (float)z);
}

Vector3 orderTargetOnBlock(const World& world, const Vector3& block) {
    int x, y, z;
    if (cellInGrid(world, block, x, y, z) && gridFitsWorld(world, world.knownGrid) &&
        knownAt(world, x, y, z) == Border)
        return columnTopCell(world, x, z);
    return block + Vector3(0, 1, 0);
}
