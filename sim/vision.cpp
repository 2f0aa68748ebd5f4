// sim/vision.cpp — the sight tree and the vision walks.
#include "sim/vision.h"

#include <cmath>
#include <new>

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

namespace {

enum class WalkKind { Add, Remove };

struct Walk {
    const uint8_t* world;
    uint8_t* known;
    uint8_t* visit;
    float radius;
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Recomputes the byte offsets when the world's strides differ from the cached ones. 32-bit offsets keep
// a node at 16 bytes, on which the walk's speed depends (24-byte nodes cost about a fifth more); a world
// whose planes are too large for them (no sensible one) computes each offset in the walk instead.
bool refreshGridOffsets(SightTree& tree, const BlockGrid& grid) {
    if (tree.cachedStrideX == grid.strideX && tree.cachedStrideZ == grid.strideZ) return tree.gridOffsetsFit;
    tree.cachedStrideX = grid.strideX;
    tree.cachedStrideZ = grid.strideZ;
    tree.gridOffsetsFit = sightLinkedReach * (grid.strideX + grid.strideZ + 1) <= INT32_MAX;
    if (tree.gridOffsetsFit)
        for (SightWalkNode& n : tree.walkOrder)
            n.gridOffset = (int32_t)(n.dx * grid.strideX + n.dz * grid.strideZ + n.dy);
    return tree.gridOffsetsFit;
}

// Visits one cell and returns whether the walk goes on through it. Add reads opacity from the true
// world, remove from the known world; the two agree on every cell an add wrote (the known world only
// turns seen Air into Fog, also open), so a remove retraces its add exactly and the counts balance.
// What keeps a walk inside the arrays is the true world's solid ring. The known world's ring is Air
// until seen, so a remove also stops on a cell that is Border in the true world: only ring cells are,
// and after its add such a cell reads Border in the known world anyway. That stops a remove without
// its add from stepping out of the grids and changes nothing else.
//
// The known grid stores a cell's code XOR its unseen code (see knownAt), Air on the ring and Border
// inside. Since the true world is Border on its ring and nowhere else, the true code the walk reads
// anyway tells the two apart without the cell's position.
template <WalkKind Kind> inline bool visitCell(const Walk& w, float distance, ptrdiff_t cell) {
    uint8_t code;
    const uint8_t truth = w.world[cell];
    const uint8_t unseen = truth == Border ? (uint8_t)Air : (uint8_t)Border;
    if (Kind == WalkKind::Add) {
        code = truth;
        w.known[cell] = code ^ unseen;
        ++w.visit[cell];
    } else {
        code = w.known[cell] ^ unseen;
        if (--w.visit[cell] == 0 && code == Air) w.known[cell] = Fog ^ unseen;
        if (truth == Border) return false;
    }
    return !isSolid(code) && !(w.radius < distance);
}

// Walks the subtree of walk node `first` laid over the world with that node at `cell`.
template <WalkKind Kind, bool Cached>
void walkFrom(const SightTree& tree, const BlockGrid& grid, const Walk& w, int32_t first, ptrdiff_t cell) {
    const SightWalkNode* nodes = tree.walkOrder.data();
    const ptrdiff_t strideX = grid.strideX, strideZ = grid.strideZ;
    auto offsetOf = [&](const SightWalkNode& n) {
        return Cached ? (ptrdiff_t)n.gridOffset : n.dx * strideX + n.dz * strideZ + n.dy;
    };
    const ptrdiff_t base = cell - offsetOf(nodes[first]);
    for (int32_t i = first, end = nodes[first].subtreeEnd; i < end;) {
        const SightWalkNode& n = nodes[i];
        bool expand = visitCell<Kind>(w, n.distance, base + offsetOf(n));
        i = expand ? i + 1 : n.subtreeEnd;
    }
}

template <WalkKind Kind>
void walk(World& world, SightTree& tree, int32_t node, const Vector3& position, float radius) {
    int x, y, z;
    if (node < 0 || (size_t)node >= tree.walkOrder.size() || !gridFitsWorld(world, world.worldGrid) ||
        !gridFitsWorld(world, world.knownGrid) || !gridFitsWorld(world, world.visitGrid) ||
        !cellInGrid(world, position, x, y, z))
        return;
    const Walk w = {world.worldGrid.cells, world.knownGrid.cells, world.visitGrid.cells, radius};
    ptrdiff_t cell = cellOffset(world.worldGrid, x, y, z);
    if (refreshGridOffsets(tree, world.worldGrid))
        walkFrom<Kind, true>(tree, world.worldGrid, w, node, cell);
    else
        walkFrom<Kind, false>(tree, world.worldGrid, w, node, cell);
}

// Parent offset of v in shell r: v scaled by f = (r − 0.5) / (r + 0.5) and rounded to the nearest
// whole cell. f and each product are rounded to float on purpose; no product lies within 1/126 of a
// half, so the rounding is never in doubt.
void linkToParent(SightCube& cube, int r, int vx, int vy, int vz) {
    float f = (float)((r - 0.5) / (r + 0.5));
    float px = (float)vx * f, py = (float)vy * f, pz = (float)vz * f;
    int qx = (int)std::floor(px + 0.5f), qy = (int)std::floor(py + 0.5f), qz = (int)std::floor(pz + 0.5f);
    SightCell& cell = sightCellAt(cube, vx, vy, vz);
    cell.parent = &sightCellAt(cube, qx, qy, qz);
    cell.step = Vector3((float)(vx - qx), (float)(vy - qy), (float)(vz - qz));
    cell.distance = std::sqrt((float)(vx * vx + vy * vy + vz * vz));
}

void appendToWalkOrder(std::vector<SightWalkNode>& order, SightCell& cell, int dx, int dy, int dz) {
    cell.walkIndex = (int32_t)order.size();
    order.push_back({cell.distance, 0, 0, (int8_t)dx, (int8_t)dy, (int8_t)dz});
    for (SightCell* c = cell.firstChild; c; c = c->nextSibling)
        appendToWalkOrder(order, *c, dx + (int)c->step.x, dy + (int)c->step.y, dz + (int)c->step.z);
    order[cell.walkIndex].subtreeEnd = (int32_t)order.size();
}

} // namespace

void linkSightCube(SightCube& cube) {
    for (SightCell& c : cube.cells) c = SightCell{};

    // Shell by shell, face by face (axis x, y, z; side −r then +r); edges and corners are computed
    // once per face they lie on, with identical results.
    for (int r = sightReach; r >= 1; --r)
        for (int axis = 0; axis < 3; ++axis)
            for (int side : {-r, r})
                for (int a = -r; a <= r; ++a)
                    for (int b = -r; b <= r; ++b) {
                        if (axis == 0)
                            linkToParent(cube, r, side, a, b);
                        else if (axis == 1)
                            linkToParent(cube, r, a, side, b);
                        else
                            linkToParent(cube, r, a, b, side);
                    }

    // Pushing at the head while running in ascending order leaves each list in descending order.
    for (int dx = -sightLinkedReach; dx <= sightLinkedReach; ++dx)
        for (int dy = -sightLinkedReach; dy <= sightLinkedReach; ++dy)
            for (int dz = -sightLinkedReach; dz <= sightLinkedReach; ++dz) {
                SightCell& cell = sightCellAt(cube, dx, dy, dz);
                if (!cell.parent) continue;
                cell.nextSibling = cell.parent->firstChild;
                cell.parent->firstChild = &cell;
            }

    sightCellAt(cube, 0, 0, 0).parent = nullptr;
    for (SightCell& c : cube.cells) c.walkIndex = -1;
}

void buildSightTree(SightTree& tree) {
    tree = SightTree{};
    SightCube* cube = new (std::nothrow) SightCube;
    if (!cube) return;
    linkSightCube(*cube);
    try {
        tree.walkOrder.reserve((size_t)(2 * sightLinkedReach + 1) * (2 * sightLinkedReach + 1) *
                               (2 * sightLinkedReach + 1));
        appendToWalkOrder(tree.walkOrder, sightCellAt(*cube, 0, 0, 0), 0, 0, 0);
    } catch (const std::bad_alloc&) {
        tree = SightTree{};
    }
    delete cube;
}

void visionAdd(World& world, SightTree& tree, int32_t node, const Vector3& position, float radius) {
    walk<WalkKind::Add>(world, tree, node, position, radius);
}

void visionRemove(World& world, SightTree& tree, int32_t node, const Vector3& position, float radius) {
    walk<WalkKind::Remove>(world, tree, node, position, radius);
}
