// sim/grid.h — the three byte grids of the world and the constant tables that give block codes meaning.
//
// A grid holds one block code per cell, indexed [x][z][y] with y (height) varying fastest, and a border
// ring: every index runs from 0 to n + 1, n being the world size of its axis. Access is unchecked; the
// solid border of the true world and the clamped view box keep every caller in range.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/cell.h"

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
    int32_t sizeX;          // cells along x (1024 in the game)
    int32_t sizeZ;          // cells along z (1024)
    int32_t height;         // cells along y, y up (40)
    BlockGrid worldGrid;    // the true world; after generation written only by setCell (sim/world_change.h)
    BlockGrid knownGrid;    // what the player has seen, the fog of war; stored encoded, see knownAt
    BlockGrid visitGrid;    // flood marks, then per-cell viewer counts (8-bit, wrapping)
    uint64_t knownSum = 0;  // the sum over cells of knownGrid's stored byte times cellWeight, mod 2^64
    uint64_t viewerSum = 0; // the same sum of visitGrid's bytes; both kept by the terrain's creation, the
                            // floods, the vision walks and setKnown; recounted by recountWorldSums after
                            // any other write (a load)
    uint64_t changeSum = 0; // the sum over cells of (true code - generated code) times cellWeight, mod 2^64:
                            // 0 for the world as generated, moved on by setCell, set by a load's changes
};

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

extern const int32_t blockSolid[256];   // -1 for codes 1, 2, 5, 7, 9, 10; 0 for the rest
extern const uint32_t blockColour[256]; // R, G, B, A in memory order (A in the top byte)

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// How a grid's pages are backed. A grid written whole (the true world) is faster to fill in 2 MiB
// pages; a grid written here and there (the known world, the visit marks) keeps small pages, so that a
// touched cell costs 4 KiB of memory and not 2 MiB.
enum class GridPages { Huge, Small };

// (Re)creates the grid zero-filled for the world's sizes, releasing what it held. The cells are fresh
// anonymous pages, so untouched cells cost no memory. With GridPages::Huge every whole 2 MiB of the
// grid is asked for as a huge page where the kernel offers them (first touch is then cheap), the tail
// stays in small pages. Sizes that cannot be had (negative, or more memory than there is) leave the
// grid absent: all fields zero.
void createGrid(BlockGrid& grid, const World& world, GridPages pages);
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

inline uint8_t blockAt(const BlockGrid& grid, int x, int y, int z) {
    return grid.cells[cellOffset(grid, x, y, z)];
}

inline uint8_t& blockAt(BlockGrid& grid, const Cell& c) { return blockAt(grid, c.x, c.y, c.z); }
inline uint8_t blockAt(const BlockGrid& grid, const Cell& c) { return blockAt(grid, c.x, c.y, c.z); }

inline bool isSolid(uint8_t code) { return blockSolid[code] != 0; }

// ---------------------------------------------------------------------------------------------------
// The known world's storage
// ---------------------------------------------------------------------------------------------------
//
// knownGrid stores each cell's code XOR the code that cell has while it is unseen: Border inside the
// world, Air on its ring. An unseen cell is therefore stored as 0, and a new grid's zero pages already
// read "all unseen" without being written: the known world costs memory for what has been seen, not
// for the 40 MiB of the whole world. Everything that reads or writes knownGrid goes through the
// functions below, or decodes a column the same way where it walks many cells (the mesh build, the
// sight walks, the flood).

// True for the cells of the border ring: an index 0 or n + 1 on some axis.
inline bool onRing(const World& world, int x, int y, int z) {
    return (uint32_t)(x - 1) >= (uint32_t)world.sizeX || (uint32_t)(y - 1) >= (uint32_t)world.height ||
           (uint32_t)(z - 1) >= (uint32_t)world.sizeZ;
}

// The code of a cell nobody has seen yet.
inline uint8_t unseenCode(const World& world, int x, int y, int z) {
    return onRing(world, x, y, z) ? (uint8_t)Air : (uint8_t)Border;
}

// The known world's code at (x, y, z), position order.
inline uint8_t knownAt(const World& world, int x, int y, int z) {
    return blockAt(world.knownGrid, x, y, z) ^ unseenCode(world, x, y, z);
}

// A cell's weight in the world's sums: distinct for every offset (an odd multiplier is a bijection mod
// 2^64), so two grids that differ in one cell never have the same sum.
inline uint64_t cellWeight(ptrdiff_t offset) { return ((uint64_t)offset + 1) * 0x9E3779B97F4A7C15ull; }

inline void setKnown(World& world, int x, int y, int z, uint8_t code) {
    const ptrdiff_t at = cellOffset(world.knownGrid, x, y, z);
    const uint8_t stored = code ^ unseenCode(world, x, y, z);
    world.knownSum += (uint64_t)((int64_t)stored - world.knownGrid.cells[at]) * cellWeight(at);
    world.knownGrid.cells[at] = stored;
}

// Sets knownSum and viewerSum from the grids as they are (0 for an absent grid); reads both grids whole.
void recountWorldSums(World& world);

// Decodes the known world's columns x0..x1 by z0..z1, each whole (ring cells included), into `codes`:
// the code of (x, y, z) lands at ((x - x0) * (z1 - z0 + 1) + (z - z0)) * (height + 2) + y, the layout
// of a grid of those columns. The columns must lie within the grid's ring.
void readKnownColumns(const World& world, int x0, int x1, int z0, int z1, uint8_t* codes);

// Stores a whole known world's codes, laid out like the grid (as readKnownColumns gives them for all
// columns). Only cells whose stored byte changes are written, so unseen parts stay unbacked.
void writeKnownCodes(World& world, const uint8_t* codes);

// Whether cell c lies in the grid, its border ring included: callers drop cells outside instead of
// reaching outside the grids.
bool cellInGrid(const World& world, const Cell& c);
