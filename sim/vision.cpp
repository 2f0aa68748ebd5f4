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
    int64_t reachSquared; // the largest squared distance a cell may have and still be expanded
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
//
// Each write moves the world's sums on by its change times the cell's weight (sums: known, viewers).
// A count that wraps changes its byte by 255 the other way.
template <WalkKind Kind>
inline bool visitCell(const Walk& w, int32_t distanceSquared, ptrdiff_t cell, uint64_t (&sums)[2]) {
    uint8_t code;
    const uint8_t truth = w.world[cell];
    const uint8_t unseen = truth == Border ? (uint8_t)Air : (uint8_t)Border;
    const uint64_t weight = cellWeight(cell);
    if (Kind == WalkKind::Add) {
        code = truth;
        const uint8_t stored = code ^ unseen;
        sums[0] += (uint64_t)((int64_t)stored - w.known[cell]) * weight;
        w.known[cell] = stored;
        sums[1] += ++w.visit[cell] == 0 ? 0 - 255 * weight : weight;
    } else {
        code = w.known[cell] ^ unseen;
        const uint8_t count = --w.visit[cell];
        sums[1] += count == 255 ? 255 * weight : 0 - weight;
        if (count == 0 && code == Air) {
            sums[0] += (uint64_t)((int64_t)(Fog ^ unseen) - w.known[cell]) * weight;
            w.known[cell] = Fog ^ unseen;
        }
        if (truth == Border) return false;
    }
    return !isSolid(code) && distanceSquared <= w.reachSquared;
}

// Walks the subtree of walk node `first` laid over the world with that node at `cell`, adding its changes
// to the sums (known, viewers). They are summed in locals: a byte store may alias any memory, so sums
// kept in the world would be reloaded and stored at every cell.
template <WalkKind Kind, bool Cached>
void walkFrom(const SightTree& tree, const BlockGrid& grid, const Walk& w, int32_t first, ptrdiff_t cell,
              uint64_t (&totals)[2]) {
    uint64_t sums[2] = {0, 0};
    const SightWalkNode* nodes = tree.walkOrder.data();
    const ptrdiff_t strideX = grid.strideX, strideZ = grid.strideZ;
    auto offsetOf = [&](const SightWalkNode& n) {
        return Cached ? (ptrdiff_t)n.gridOffset : n.dx * strideX + n.dz * strideZ + n.dy;
    };
    const ptrdiff_t base = cell - offsetOf(nodes[first]);
    for (int32_t i = first, end = nodes[first].subtreeEnd; i < end;) {
        const SightWalkNode& n = nodes[i];
        bool expand = visitCell<Kind>(w, n.distanceSquared, base + offsetOf(n), sums);
        i = expand ? i + 1 : n.subtreeEnd;
    }
    totals[0] += sums[0];
    totals[1] += sums[1];
}

// The largest whole squared distance within `radius`: a float squared in double is exact, and so is its
// floor, so the bound is the same whatever the rounding mode. A radius that is not a number bounds
// nothing, as its comparison once did; a negative one expands no cell, so the eye sees its own alone.
int64_t reachSquaredOf(float radius) {
    if (radius != radius) return INT64_MAX;
    if (radius < 0) return -1;
    const double square = (double)radius * (double)radius;
    return square >= 1e18 ? INT64_MAX : (int64_t)square; // truncation is the floor for a positive value
}

template <WalkKind Kind>
void walk(World& world, SightTree& tree, int32_t node, const Cell& position, float radius) {
    if (node < 0 || (size_t)node >= tree.walkOrder.size() || !gridFitsWorld(world, world.worldGrid) ||
        !gridFitsWorld(world, world.knownGrid) || !gridFitsWorld(world, world.visitGrid) ||
        !cellInGrid(world, position))
        return;
    const Walk w = {world.worldGrid.cells, world.knownGrid.cells, world.visitGrid.cells,
                    reachSquaredOf(radius)};
    ptrdiff_t cell = cellOffset(world.worldGrid, position.x, position.y, position.z);
    uint64_t sums[2] = {world.knownSum, world.viewerSum};
    if (refreshGridOffsets(tree, world.worldGrid))
        walkFrom<Kind, true>(tree, world.worldGrid, w, node, cell, sums);
    else
        walkFrom<Kind, false>(tree, world.worldGrid, w, node, cell, sums);
    world.knownSum = sums[0];
    world.viewerSum = sums[1];
}

// v * (2r - 1) / (2r + 1), the offset scaled by (r - 0.5) / (r + 0.5), rounded to the nearest whole cell,
// halves up: floor((2v(2r - 1) + (2r + 1)) / (2(2r + 1))), all in integers. No scaled offset of the cube
// lies within 1/126 of a half, so this is also what any float rounding of it gives.
int scaledToParent(int v, int r) {
    const int num = 2 * v * (2 * r - 1) + (2 * r + 1), den = 2 * (2 * r + 1);
    return num >= 0 ? num / den : -((-num + den - 1) / den);
}

// Links the cell at offset v of shell r to its parent, one step closer to the centre.
void linkToParent(SightCube& cube, int r, int vx, int vy, int vz) {
    const int qx = scaledToParent(vx, r), qy = scaledToParent(vy, r), qz = scaledToParent(vz, r);
    SightCell& cell = sightCellAt(cube, vx, vy, vz);
    cell.parent = &sightCellAt(cube, qx, qy, qz);
    cell.step = Vector3((float)(vx - qx), (float)(vy - qy), (float)(vz - qz));
    cell.distanceSquared = vx * vx + vy * vy + vz * vz;
    cell.distance =
        std::sqrt((float)cell.distanceSquared); // for readers of the cube; the walks compare squares
}

void appendToWalkOrder(std::vector<SightWalkNode>& order, SightCell& cell, int dx, int dy, int dz) {
    cell.walkIndex = (int32_t)order.size();
    order.push_back({cell.distanceSquared, 0, 0, (int8_t)dx, (int8_t)dy, (int8_t)dz});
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

void visionAdd(World& world, SightTree& tree, int32_t node, const Cell& position, float radius) {
    walk<WalkKind::Add>(world, tree, node, position, radius);
}

void visionRemove(World& world, SightTree& tree, int32_t node, const Cell& position, float radius) {
    walk<WalkKind::Remove>(world, tree, node, position, radius);
}
