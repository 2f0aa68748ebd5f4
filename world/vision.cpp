// world/vision.cpp — the sight tree and the vision walks.
#include "world/vision.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "world/grid.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

namespace {

// The linked tree flattened in walk order (each child list in list order, depth first), so that a walk
// reads its nodes front to back instead of chasing child and sibling links through the 12 MB cube. A
// node's subtree is the index range [its index, subtreeEnd), so a node that is not expanded is passed
// over by one jump. Each node carries its whole offset from the centre, so its cell is found from the
// eye's cell alone and iterations do not wait on each other.
struct WalkNode {
    float distance;     // the cell's distance from the centre
    int32_t subtreeEnd; // index just past the node's subtree
    int32_t gridOffset; // the offset in bytes for grids of the strides cachedStrideX, cachedStrideZ
    int8_t dx, dy, dz;  // the offset from the centre, each -30..30
};

enum class WalkKind { Add, Remove };

struct Walk {
    const uint8_t* world;
    uint8_t* known;
    uint8_t* visit;
    float radius;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

SightTree sightTree;
SightCell* sightRoot = nullptr;

namespace {

std::vector<WalkNode> walkOrder; // the linked cells of sightTree, filled by buildSightTree
ptrdiff_t cachedStrideX = 0;     // the grid strides that walkOrder's gridOffset fields are for
ptrdiff_t cachedStrideZ = 0;
bool gridOffsetsFit = false; // whether every offset fits gridOffset's 32 bits for these strides

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Recomputes the byte offsets when the world size (and with it the strides) has changed. 32-bit offsets
// keep a node at 16 bytes, on which the walk's speed depends (24-byte nodes cost about a fifth more); a
// world whose planes are too large for them (no sensible one) computes each offset in the walk instead.
bool refreshGridOffsets() {
    if (cachedStrideX == worldGrid.strideX && cachedStrideZ == worldGrid.strideZ) return gridOffsetsFit;
    cachedStrideX = worldGrid.strideX;
    cachedStrideZ = worldGrid.strideZ;
    gridOffsetsFit = sightLinkedReach * (cachedStrideX + cachedStrideZ + 1) <= INT32_MAX;
    if (gridOffsetsFit)
        for (WalkNode& n : walkOrder)
            n.gridOffset = (int32_t)(n.dx * cachedStrideX + n.dz * cachedStrideZ + n.dy);
    return gridOffsetsFit;
}

// Visits one cell and returns whether the walk goes on through it. Add reads opacity from the true
// world, remove from the known world; the two agree on every cell an add wrote (the known world only
// turns seen Air into Fog, also open), so a remove retraces its add exactly and the counts balance.
// What keeps a walk inside the arrays is the true world's solid ring. The known world's ring is Air
// until seen, so a remove also stops on a cell that is Border in the true world: only ring cells are,
// and after its add such a cell reads Border in the known world anyway. That stops a remove without
// its add from stepping out of the grids and changes nothing else.
template <WalkKind Kind> inline bool visitCell(const Walk& w, float distance, ptrdiff_t cell) {
    uint8_t code;
    if (Kind == WalkKind::Add) {
        code = w.world[cell];
        w.known[cell] = code;
        ++w.visit[cell];
    } else {
        code = w.known[cell];
        if (--w.visit[cell] == 0 && code == Air) w.known[cell] = Fog;
        if (w.world[cell] == Border) return false;
    }
    return !isSolid(code) && !(w.radius < distance);
}

// Walks the subtree of walk node `first` laid over the world with that node at `cell`.
template <WalkKind Kind, bool Cached> void walkFrom(const Walk& w, int32_t first, ptrdiff_t cell) {
    const WalkNode* nodes = walkOrder.data();
    const ptrdiff_t strideX = worldGrid.strideX, strideZ = worldGrid.strideZ;
    auto offsetOf = [&](const WalkNode& n) {
        return Cached ? (ptrdiff_t)n.gridOffset : n.dx * strideX + n.dz * strideZ + n.dy;
    };
    const ptrdiff_t base = cell - offsetOf(nodes[first]);
    for (int32_t i = first, end = nodes[first].subtreeEnd; i < end;) {
        const WalkNode& n = nodes[i];
        bool expand = visitCell<Kind>(w, n.distance, base + offsetOf(n));
        i = expand ? i + 1 : n.subtreeEnd;
    }
}

template <WalkKind Kind> void walk(const SightCell* node, const Vector3& position, float radius) {
    int x, y, z;
    if (!node || !gridFitsWorld(worldGrid) || !gridFitsWorld(knownGrid) || !gridFitsWorld(visitGrid) ||
        !cellInGrid(position, x, y, z))
        return;
    const Walk w = {worldGrid.cells, knownGrid.cells, visitGrid.cells, radius};
    ptrdiff_t cell = cellOffset(worldGrid, x, y, z);
    if (node->walkIndex < 0) // shell 31: a cell without children
        visitCell<Kind>(w, node->distance, cell);
    else if (refreshGridOffsets())
        walkFrom<Kind, true>(w, node->walkIndex, cell);
    else
        walkFrom<Kind, false>(w, node->walkIndex, cell);
}

// Parent offset of v in shell r: v scaled by f = (r − 0.5) / (r + 0.5) and rounded to the nearest
// whole cell. f and each product are rounded to float on purpose; no product lies within 1/126 of a
// half, so the rounding is never in doubt.
void linkToParent(int r, int vx, int vy, int vz) {
    float f = (float)((r - 0.5) / (r + 0.5));
    float px = (float)vx * f, py = (float)vy * f, pz = (float)vz * f;
    int qx = (int)std::floor(px + 0.5f), qy = (int)std::floor(py + 0.5f), qz = (int)std::floor(pz + 0.5f);
    SightCell& cell = sightCellAt(vx, vy, vz);
    cell.parent = &sightCellAt(qx, qy, qz);
    cell.step = Vector3((float)(vx - qx), (float)(vy - qy), (float)(vz - qz));
    cell.distance = std::sqrt((float)(vx * vx + vy * vy + vz * vz));
}

void appendToWalkOrder(SightCell& cell, int dx, int dy, int dz) {
    cell.walkIndex = (int32_t)walkOrder.size();
    walkOrder.push_back({cell.distance, 0, 0, (int8_t)dx, (int8_t)dy, (int8_t)dz});
    for (SightCell* c = cell.firstChild; c; c = c->nextSibling)
        appendToWalkOrder(*c, dx + (int)c->step.x, dy + (int)c->step.y, dz + (int)c->step.z);
    walkOrder[cell.walkIndex].subtreeEnd = (int32_t)walkOrder.size();
}

} // namespace

void buildSightTree() {
    for (SightCell& c : sightTree.cells) c = SightCell{};

    // Shell by shell, face by face (axis x, y, z; side −r then +r); edges and corners are computed
    // once per face they lie on, with identical results.
    for (int r = sightReach; r >= 1; --r)
        for (int axis = 0; axis < 3; ++axis)
            for (int side : {-r, r})
                for (int a = -r; a <= r; ++a)
                    for (int b = -r; b <= r; ++b) {
                        if (axis == 0)
                            linkToParent(r, side, a, b);
                        else if (axis == 1)
                            linkToParent(r, a, side, b);
                        else
                            linkToParent(r, a, b, side);
                    }

    // Pushing at the head while running in ascending order leaves each list in descending order.
    for (int dx = -sightLinkedReach; dx <= sightLinkedReach; ++dx)
        for (int dy = -sightLinkedReach; dy <= sightLinkedReach; ++dy)
            for (int dz = -sightLinkedReach; dz <= sightLinkedReach; ++dz) {
                SightCell& cell = sightCellAt(dx, dy, dz);
                if (!cell.parent) continue;
                cell.nextSibling = cell.parent->firstChild;
                cell.parent->firstChild = &cell;
            }

    sightRoot = &sightCellAt(0, 0, 0);
    sightRoot->parent = nullptr;

    for (SightCell& c : sightTree.cells) c.walkIndex = -1;
    walkOrder.clear();
    walkOrder.reserve((size_t)(2 * sightLinkedReach + 1) * (2 * sightLinkedReach + 1) *
                      (2 * sightLinkedReach + 1));
    appendToWalkOrder(*sightRoot, 0, 0, 0);
    cachedStrideX = cachedStrideZ = 0;
}

void visionAdd(const SightCell* node, const Vector3& position, float radius) {
    walk<WalkKind::Add>(node, position, radius);
}

void visionRemove(const SightCell* node, const Vector3& position, float radius) {
    walk<WalkKind::Remove>(node, position, radius);
}
