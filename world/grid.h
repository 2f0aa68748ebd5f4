// world/grid.h — the three byte grids of the world and the constant tables that give block codes meaning.
//
// A grid holds one block code per cell, indexed [x][z][y] with y (height) varying fastest, and a border
// ring: every index runs from 0 to n + 1, n being the world size of its axis. Access is unchecked; the
// solid border of the true world and the clamped view box keep every caller in range.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "geometry/vector3.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

enum BlockCode : uint8_t {
    Air = 0,
    Earth = 1,
    Grass = 2,
    Water = 3,
    Trunk = 5,
    Leaves = 6,
    Border = 7, // the true world's solid ring; in the known world, every cell not yet seen
    Fog = 8,    // known world only: seen air that nobody sees now
    Stone = 9,
};

struct BlockGrid {
    uint8_t* cells;     // (sizeX + 2) * (sizeZ + 2) * (height + 2) bytes, zero at creation; null when absent
    ptrdiff_t strideX;  // bytes from [x][z][y] to [x + 1][z][y]
    ptrdiff_t strideZ;  // bytes from [x][z][y] to [x][z + 1][y]; y is contiguous
    size_t byteCount;   // bytes of cells
    size_t mappedBytes; // bytes of the page mapping that holds cells (byteCount rounded up); 0 when absent
};

// A world: its sizes and its three grids. The sizes are set before generation and never changed after;
// every loop over the world reads them. The record owns the grids' memory (freeWorld releases it), so it
// is passed by reference and never copied.
struct World {
    int32_t sizeX;       // cells along x (1024 in the game)
    int32_t sizeZ;       // cells along z (1024)
    int32_t height;      // cells along y, y up (40)
    BlockGrid worldGrid; // the true world, fixed after generation
    BlockGrid knownGrid; // what the player has seen: the fog of war
    BlockGrid visitGrid; // flood marks, then per-cell viewer counts (8-bit, wrapping)
};

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

extern const int32_t blockSolid[256];   // -1 for codes 1, 2, 5, 7, 9, 10; 0 for the rest
extern const uint32_t blockColour[256]; // R, G, B, A in memory order (A in the top byte)

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// (Re)creates the grid zero-filled for the world's sizes, releasing what it held. The cells are fresh
// anonymous pages (huge pages where the kernel offers them), so untouched cells cost no memory and the
// first touch of a page is cheap. Sizes that cannot be had (negative, or more memory than there is)
// leave the grid absent: all fields zero.
void createGrid(BlockGrid& grid, const World& world);
void freeGrid(BlockGrid& grid);

// Frees the three grids; the sizes stay.
void freeWorld(World& world);

// True when the grid holds cells laid out for the world's sizes, every axis 0 or more: only then may a
// walk index it by the world's strides.
bool gridFitsWorld(const World& world, const BlockGrid& grid);

// Byte offset of cell (x, y, z) — position order — within the grid.
inline ptrdiff_t cellOffset(const BlockGrid& grid, int x, int y, int z) {
    return x * grid.strideX + z * grid.strideZ + y;
}

// The cell at (x, y, z), position order (stored as [x][z][y]).
inline uint8_t& blockAt(BlockGrid& grid, int x, int y, int z) {
    return grid.cells[cellOffset(grid, x, y, z)];
}

inline uint8_t blockAt(const BlockGrid& grid, int x, int y, int z) { return grid.cells[cellOffset(grid, x, y, z)]; }

// Rounds to the nearest integer, halves to even (the current FPU mode), as positions name cells.
inline int roundToCell(float v) { return (int)std::nearbyint(v); }

// The cell that the position p names: each component rounded to nearest, halves to even.
inline uint8_t& blockAt(BlockGrid& grid, const Vector3& p) {
    return blockAt(grid, roundToCell(p.x), roundToCell(p.y), roundToCell(p.z));
}

inline bool isSolid(uint8_t code) { return blockSolid[code] != 0; }

// Finds the cell of the world that p names. False when that cell lies outside the grid and its border
// ring, or a component is not a number: callers drop such positions instead of reaching outside the grids.
bool cellInGrid(const World& world, const Vector3& p, int& x, int& y, int& z);
