// sim/vision.h — what each unit sees: a precomputed tree of sight lines walked over the world.
//
// The tree is worked out as a cube of one cell for every offset of radius 31 around an eye; each cell's
// parent is its neighbour one step closer to the centre, so all sight lines from the centre form one
// tree. The walks read it flattened in walk order: a walk lays the tree over the world at the eye and
// follows it until an opaque cell or the radius ends a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/vector3.h"
#include "sim/grid.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct SightCell {
    SightCell* firstChild;   // head of the cells one step further out along their sight lines
    SightCell* nextSibling;  // next cell in the parent's child list
    SightCell* parent;       // one step closer to the eye; null for the root
    Vector3 step;            // offset from the parent, each component -1, 0 or 1
    float distance;          // length of this cell's offset from the eye, in cells
    int32_t distanceSquared; // that length squared, exact: what the walks compare
    int32_t walkIndex;       // cached: place in the flattened walk order; -1 for shell 31 (in no list)
};

constexpr int sightReach = 31;                   // largest offset component of the cube
constexpr int sightSpan = 2 * sightReach + 1;    // 63 cells per axis
constexpr int sightLinkedReach = sightReach - 1; // the outermost shell in the child lists

// The linked cube of sight cells, as the sight tree is first worked out: about 12 MB, needed only until
// its walk order is taken from it.
struct SightCube {
    SightCell cells[sightSpan * sightSpan * sightSpan]; // by offset, see sightCellAt
};

// One linked cell of the cube in walk order (each child list in list order, depth first), so that a
// walk reads its nodes front to back instead of chasing child and sibling links. A node's subtree is
// the index range [its index, subtreeEnd), so a node that is not expanded is passed over by one jump.
// Each node carries its whole offset from the centre, so its cell is found from the eye's cell alone
// and iterations do not wait on each other. 16 bytes, on which the walk's speed depends.
struct SightWalkNode {
    int32_t distanceSquared; // the cell's squared distance from the centre, in cells²
    int32_t subtreeEnd;      // index just past the node's subtree
    int32_t gridOffset;      // the offset in bytes for grids of the strides cachedStrideX, cachedStrideZ
    int8_t dx, dy, dz;       // the offset from the centre, each -30..30
};

// The sight lines from a centre as the walks use them: the cube's shells 0..30 in walk order. Empty
// until buildSightTree; walks with an empty tree do nothing.
struct SightTree {
    std::vector<SightWalkNode> walkOrder; // 61³ nodes once built; sightRoot first
    ptrdiff_t cachedStrideX;              // the grid strides that the gridOffset fields are for; 0: none yet
    ptrdiff_t cachedStrideZ;
    bool gridOffsetsFit; // whether every offset fits gridOffset's 32 bits for these strides
    // Cached: the root's walk order cut to one reach, each node beyond it a leaf; about 40,000 nodes
    // for radius 20 in place of 61³. Its walks compare no distances and miss far fewer branches.
    std::vector<SightWalkNode> cutOrder; // empty: none yet
    int64_t cutReachSquared;             // the reach cutOrder is for
    // Cached with cutOrder: each offset's index in it, 65535 for one it lacks; by column of the cut's
    // span, ((dx + cutSpan) * (2 cutSpan + 1) + dz + cutSpan) * 61 + dy + 30. Empty when it could not be
    // had or a cut has more nodes than it can index: moves then walk in full.
    std::vector<uint16_t> cutIndexOf;
    int32_t cutSpan;                     // the largest offset component of a node in cutOrder
    std::vector<uint64_t> cutExpandable; // with cutIndexOf: per column, a bit for each node with children
    std::vector<int32_t> moveRoots;      // scratch of visionMove: the subtrees it walks again
    std::vector<uint64_t> moveRootMarks; // scratch of visionMove: a bit per cut node among moveRoots; 0 after
    std::vector<int32_t> moveStale; // scratch of visionMove: seen cells whose known code is not the truth
};

constexpr int32_t sightRoot = 0; // the centre's node, the first in walk order: every walk starts here

// What one eye's walk saw, so that moving that eye retraces only the difference. The cells are kept by
// offset from the eye: one 64-bit word per column (dx, dz), bit dy + 30 set for a seen cell, for the
// offsets -30..30 that the tree reaches. About 30 KB.
constexpr int32_t seenColumnCount = (2 * sightLinkedReach + 1) * (2 * sightLinkedReach + 1);

struct SeenSet {
    uint64_t columns[seenColumnCount]; // by (dx + 30) * 61 + dz + 30; only the words within `span` used
    Cell eye;                          // the eye cell the set was seen from
    int64_t reachSquared;              // of the radius it was seen with
    int32_t span;                      // largest offset component a seen cell can have, 0..30
    int32_t valid;                     // truth value: the set is what the last add from `eye` saw
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The cell at offset (dx, dy, dz) from the centre, each component in -31..31 (dy is height).
inline SightCell& sightCellAt(SightCube& cube, int dx, int dy, int dz) {
    return cube.cells[((dx + sightReach) * sightSpan + (dy + sightReach)) * sightSpan + dz + sightReach];
}

// Fills the cube; independent of the world. Shell r hangs from shell r - 1, distances never decrease
// from a parent to its children, and child lists run in descending (dx, dy, dz) order. Shell 31 has
// parents and steps but is in no list, so a walk never goes beyond offset 30. The centre is the cell
// at (0, 0, 0), without parent.
void linkSightCube(SightCube& cube);

// Fills the tree: links a cube, takes its walk order and frees the cube again, since nothing reads it
// after. Memory that cannot be had leaves the tree empty.
void buildSightTree(SightTree& tree);

// Reveals what an eye at `position` sees within `radius` and counts one more viewer on each seen cell
// (visitGrid, 8 bits, wrapping). Opaque cells of the true world are seen but end their line; a cell is
// expanded while its distance is at most the radius (in cells; compared exactly, as squares of whole
// numbers, so that no rounding decides a line). Called with node = sightRoot. A position outside
// the grid, absent grids, or a node not in the tree do nothing. The tree caches the world's strides.
void visionAdd(World& world, SightTree& tree, int32_t node, const Cell& position, float radius);

// The inverse walk with the same node, position and radius as a matching visionAdd: one viewer less on
// each cell, opacity read from the known world, and an Air cell that nobody sees any more becomes Fog.
// It also ends its lines on the true world's ring (whose known cells are Air until seen), so a remove
// without its add stays inside the grids; the counts it leaves are then simply wrong.
void visionRemove(World& world, SightTree& tree, int32_t node, const Cell& position, float radius);

// Moves an eye from `from` to `to` with the same radius: leaves exactly the viewer counts, known world
// and sums of visionRemove at `from` followed by visionAdd at `to`, but walks again only the sight lines
// on which a cell is open for one eye and solid for the other (offset by offset), or the new eye's
// lines in full where that does not apply, and then counts only the cells that one set holds and the
// other does not. `seen` must hold what
// the eye saw at `from`, or be marked not valid (then the move is a full remove and add); it holds
// what the eye sees at `to` after. `scratch` is overwritten. Relies on what every walk keeps: a cell
// an add saw reads in the known world as open or solid as it did then, so that a remove would retrace
// the add's set.
void visionMove(World& world, SightTree& tree, SeenSet& seen, SeenSet& scratch, const Cell& from,
                const Cell& to, float radius);
