// world/vision.cpp — the sight tree and the vision walks.
#include "world/vision.h"

#include <cmath>

#include "world/grid.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

SightTree sightTree;
SightCell* sightRoot = nullptr;

namespace {

// The grid strides that the cached gridStep fields were computed for; 0 forces a refresh.
ptrdiff_t cachedStrideX = 0;
ptrdiff_t cachedStrideZ = 0;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

enum class WalkKind { Add, Remove };

struct Walk {
    const uint8_t* world;
    uint8_t* known;
    uint8_t* visit;
    float radius;
    int limitX, limitY, limitZ;   // the ring's far index per axis (size + 1), for the checked walk
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

void refreshGridSteps() {
    if (cachedStrideX == worldGrid.strideX && cachedStrideZ == worldGrid.strideZ) return;
    for (SightCell& c : sightTree.cells)
        c.gridStep = (ptrdiff_t)c.step.x * worldGrid.strideX + (ptrdiff_t)c.step.z * worldGrid.strideZ +
                     (ptrdiff_t)c.step.y;
    cachedStrideX = worldGrid.strideX;
    cachedStrideZ = worldGrid.strideZ;
}

// Visits one cell and returns whether the walk goes on through it. Add reads opacity from the true
// world, remove from the known world; the two agree on every cell an add wrote (the known world only
// turns seen Air into Fog, also open), so a remove retraces its add exactly and the counts balance.
template <WalkKind Kind>
inline bool visitCell(const Walk& w, const SightCell* node, ptrdiff_t cell) {
    uint8_t code;
    if (Kind == WalkKind::Add) {
        code = w.world[cell];
        w.known[cell] = code;
        ++w.visit[cell];
    } else {
        code = w.known[cell];
        if (--w.visit[cell] == 0 && code == Air) w.known[cell] = Fog;
    }
    return !isSolid(code) && !(w.radius < node->distance);
}

// The walk for an eye at least sightLinkedReach cells inside the outer faces of the ring: no offset of
// the linked tree can leave the grid, whatever the grids hold.
template <WalkKind Kind> void walkFree(const Walk& w, const SightCell* node, ptrdiff_t cell) {
    if (!visitCell<Kind>(w, node, cell)) return;
    for (const SightCell* c = node->firstChild; c; c = c->nextSibling) walkFree<Kind>(w, c, cell + c->gridStep);
}

// The walk near the edge of the grid: a cell of the ring is visited but never expanded. With the true
// world's solid ring this changes nothing; it only stops a remove walk without its add (the known
// world's ring is Air until seen) from stepping out of the arrays.
template <WalkKind Kind> void walkChecked(const Walk& w, const SightCell* node, ptrdiff_t cell, int x, int y, int z) {
    if (!visitCell<Kind>(w, node, cell)) return;
    if (x <= 0 || y <= 0 || z <= 0 || x >= w.limitX || y >= w.limitY || z >= w.limitZ) return;
    for (const SightCell* c = node->firstChild; c; c = c->nextSibling)
        walkChecked<Kind>(w, c, cell + c->gridStep, x + (int)c->step.x, y + (int)c->step.y, z + (int)c->step.z);
}

template <WalkKind Kind> void walk(const SightCell* node, const Vector3& position, float radius) {
    int x, y, z;
    if (!node || !worldGrid.cells || !cellInGrid(position, x, y, z)) return;
    refreshGridSteps();
    Walk w = {worldGrid.cells, knownGrid.cells, visitGrid.cells, radius,
              worldSizeX + 1, worldHeight + 1, worldSizeZ + 1};
    ptrdiff_t cell = cellOffset(worldGrid, x, y, z);
    const int r = sightLinkedReach;
    // Only the root's subtree is known to stay within r of its start; any other node walks checked.
    bool roomy = node == sightRoot && x >= r && y >= r && z >= r && x + r <= w.limitX && y + r <= w.limitY &&
                 z + r <= w.limitZ;
    if (roomy)
        walkFree<Kind>(w, node, cell);
    else
        walkChecked<Kind>(w, node, cell, x, y, z);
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

} // namespace

void buildSightTree() {
    for (SightCell& c : sightTree.cells) c = SightCell{};
    cachedStrideX = cachedStrideZ = 0;

    // Shell by shell, face by face (axis x, y, z; side −r then +r); edges and corners are computed
    // once per face they lie on, with identical results.
    for (int r = sightReach; r >= 1; --r)
        for (int axis = 0; axis < 3; ++axis)
            for (int side : {-r, r})
                for (int a = -r; a <= r; ++a)
                    for (int b = -r; b <= r; ++b) {
                        if (axis == 0) linkToParent(r, side, a, b);
                        else if (axis == 1) linkToParent(r, a, side, b);
                        else linkToParent(r, a, b, side);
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
}

void visionAdd(const SightCell* node, const Vector3& position, float radius) {
    walk<WalkKind::Add>(node, position, radius);
}

void visionRemove(const SightCell* node, const Vector3& position, float radius) {
    walk<WalkKind::Remove>(node, position, radius);
}
