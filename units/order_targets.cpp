// units/order_targets.cpp — the column tops and the spreading walk of move orders.
#include "units/order_targets.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "units/path_finding.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

Vector3 columnTopCell(const World& world, int x, int z) {
    // The grid is checked before blockAt reads from it.
    if (x < 1 || z < 1 || x > world.sizeX || z > world.sizeZ || world.height < 1 ||
        !gridFitsWorld(world, world.worldGrid))
        return Vector3(-1, -1, -1);
    // Scanning down, the first non-Air cell is the highest. With height 16, a top block at 5 gives
    // 6, and one at 16 stays at 16.
    for (int y = world.height; y >= 1; --y)
        if (blockAt(world.worldGrid, x, y, z) != Air) return Vector3((float)x, (float)std::min(y + 1, world.height), (float)z);
    // Layer 0 is not examined.
    return Vector3((float)x, 1, (float)z);
}

namespace {

// A cell packed into one key: 21 bits per axis hold every world size the grids allow.
uint64_t cellKey(int x, int y, int z) {
    return ((uint64_t)(uint32_t)x & 0x1FFFFF) << 42 | ((uint64_t)(uint32_t)y & 0x1FFFFF) << 21 |
           ((uint64_t)(uint32_t)z & 0x1FFFFF);
}

uint64_t cellKey(const Vector3& c) { return cellKey(roundToCell(c.x), roundToCell(c.y), roundToCell(c.z)); }

// The path search's neighbour order: climbs, level, descents; within one height +x, +z, -x, -z, then
// the diagonals.
const int stepX[8] = {1, 0, -1, 0, 1, 1, -1, -1};
const int stepZ[8] = {0, 1, 0, -1, 1, -1, 1, -1};

} // namespace

std::vector<Vector3> spreadCells(const World& world, const Vector3& centre, int count,
                                 const std::vector<Vector3>& taken) {
    std::vector<Vector3> chosen;
    if (count <= 0) return chosen;
    std::unordered_set<uint64_t> avoid;
    for (const Vector3& t : taken) avoid.insert(cellKey(t));
    std::unordered_set<uint64_t> seen;
    std::vector<Vector3> queue{centre};
    seen.insert(cellKey(centre));
    for (size_t cur = 0; cur < queue.size() && (int)chosen.size() < count; ++cur) {
        const Vector3 cell = queue[cur];
        if (!avoid.count(cellKey(cell))) chosen.push_back(cell);
        if ((int)queue.size() >= spreadSearchLimit) continue; // no more cells join; the queue still drains
        const int x = roundToCell(cell.x), y = roundToCell(cell.y), z = roundToCell(cell.z);
        for (int m = y + 1; m >= y - 1; --m)
            for (int d = 0; d < 8; ++d) {
                const int nx = x + stepX[d], nz = z + stepZ[d];
                if (!cellWalkable(world, nx, m, nz) || !seen.insert(cellKey(nx, m, nz)).second) continue;
                queue.push_back(Vector3((float)nx, (float)m, (float)nz));
            }
    }
    return chosen;
}
