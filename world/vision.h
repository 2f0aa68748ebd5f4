// world/vision.h — what each unit sees: a precomputed tree of sight lines walked over the world.
//
// The tree holds one cell for every offset of a cube of radius 31 around an eye; each cell's parent is
// its neighbour one step closer to the centre, so all sight lines from the centre form one tree. A walk
// lays the tree over the world at the eye and follows it until an opaque cell or the radius ends a line.
#pragma once

#include <cstdint>

#include "geometry/vector3.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct SightCell {
    SightCell* firstChild;  // head of the cells one step further out along their sight lines
    SightCell* nextSibling; // next cell in the parent's child list
    SightCell* parent;      // one step closer to the eye; null for the root
    Vector3 step;           // offset from the parent, each component -1, 0 or 1
    float distance;         // length of this cell's offset from the eye, in cells
    int32_t walkIndex;      // cached: place in the flattened walk order; -1 for shell 31 (in no list)
};

constexpr int sightReach = 31;                   // largest offset component of the cube
constexpr int sightSpan = 2 * sightReach + 1;    // 63 cells per axis
constexpr int sightLinkedReach = sightReach - 1; // the outermost shell in the child lists

struct SightTree {
    SightCell cells[sightSpan * sightSpan * sightSpan]; // by offset, see sightCellAt
};

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

extern SightTree sightTree;
extern SightCell* sightRoot; // the centre, offset (0, 0, 0); null until buildSightTree

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The cell at offset (dx, dy, dz) from the centre, each component in -31..31 (dy is height).
inline SightCell& sightCellAt(int dx, int dy, int dz) {
    return sightTree.cells[((dx + sightReach) * sightSpan + (dy + sightReach)) * sightSpan + dz + sightReach];
}

// Fills the tree; independent of the world. Shell r hangs from shell r - 1, distances never decrease
// from a parent to its children, and child lists run in descending (dx, dy, dz) order. Shell 31 has
// parents and steps but is in no list, so a walk never goes beyond offset 30.
void buildSightTree();

// Reveals what an eye at `position` sees within `radius` and counts one more viewer on each seen cell
// (visitGrid, 8 bits, wrapping). Opaque cells of the true world are seen but end their line; a cell is
// expanded while its distance is at most the radius. Called with node = sightRoot.
// A position outside the grid, absent grids or a null node do nothing.
void visionAdd(const SightCell* node, const Vector3& position, float radius);

// The inverse walk with the same node, position and radius as a matching visionAdd: one viewer less on
// each cell, opacity read from the known world, and an Air cell that nobody sees any more becomes Fog.
// It also ends its lines on the true world's ring (whose known cells are Air until seen), so a remove
// without its add stays inside the grids; the counts it leaves are then simply wrong.
void visionRemove(const SightCell* node, const Vector3& position, float radius);
