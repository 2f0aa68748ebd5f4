// world/grid.cpp — grid storage and the block tables.
#include "world/grid.h"

#include <cstdlib>

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

int32_t worldSizeX = 0;
int32_t worldSizeZ = 0;
int32_t worldHeight = 0;

BlockGrid worldGrid = {};
BlockGrid knownGrid = {};
BlockGrid visitGrid = {};

namespace {

constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

} // namespace

// Codes 11..255 are produced by nothing: not solid, colour 0.
const int32_t blockSolid[256] = {0, -1, -1, 0, 0, -1, 0, -1, 0, -1, -1};

const uint32_t blockColour[256] = {
    rgba(0, 0, 0, 0),         // Air
    rgba(84, 59, 26, 255),    // Earth
    rgba(39, 131, 33, 255),   // Grass
    rgba(9, 84, 237, 255),    // Water
    rgba(9, 84, 237, 255),    // 4: unused, coloured like water
    rgba(58, 48, 16, 255),    // Trunk
    rgba(29, 85, 34, 255),    // Leaves
    rgba(0, 0, 0, 255),       // Border
    rgba(0, 0, 0, 4),         // Fog
    rgba(105, 105, 105, 255), // Stone
    rgba(0, 255, 255, 255),   // 10: unused, solid
};

// ---------------------------------------------------------------------------------------------------
// Grid storage
// ---------------------------------------------------------------------------------------------------

void createGrid(BlockGrid& grid) {
    freeGrid(grid);
    grid.strideZ = worldHeight + 2;
    grid.strideX = (ptrdiff_t)(worldSizeZ + 2) * grid.strideZ;
    grid.byteCount = (size_t)(worldSizeX + 2) * grid.strideX;
    grid.cells = (uint8_t*)std::calloc(grid.byteCount, 1);
}

void freeGrid(BlockGrid& grid) {
    std::free(grid.cells);
    grid = BlockGrid{};
}

bool gridFitsWorld(const BlockGrid& grid) {
    if (!grid.cells || worldSizeX < 0 || worldSizeZ < 0 || worldHeight < 0) return false;
    return grid.strideZ == worldHeight + 2 && grid.strideX == (ptrdiff_t)(worldSizeZ + 2) * grid.strideZ &&
           grid.byteCount == (size_t)(worldSizeX + 2) * grid.strideX;
}

bool cellInGrid(const Vector3& p, int& x, int& y, int& z) {
    // Compared before rounding so that no huge or NaN component reaches the conversion to int.
    if (!(p.x >= -1.0f && p.x <= worldSizeX + 2.0f && p.y >= -1.0f && p.y <= worldHeight + 2.0f &&
          p.z >= -1.0f && p.z <= worldSizeZ + 2.0f))
        return false;
    x = roundToCell(p.x);
    y = roundToCell(p.y);
    z = roundToCell(p.z);
    return x >= 0 && x <= worldSizeX + 1 && y >= 0 && y <= worldHeight + 1 && z >= 0 && z <= worldSizeZ + 1;
}
