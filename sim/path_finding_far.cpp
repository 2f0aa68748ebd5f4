// sim/path_finding_far.cpp — the regions of walkable cells (a union of neighbouring cells, column by
// column), the nearest cell of a region, and the far search over them.
//
// The moves of path_finding.h go both ways (a cell is walkable or not whoever comes from where), so
// "reaches" is symmetric and the regions are its classes: two cells are in one region exactly when a
// path joins them.
#include "sim/path_finding_far.h"

#include <algorithm>
#include <new>

// ---------------------------------------------------------------------------------------------------
// Regions
// ---------------------------------------------------------------------------------------------------

namespace {

// The union-find root of entry e, halving the path on the way.
int32_t rootOf(std::vector<int32_t>& parent, int32_t e) {
    while (parent[e] != e) {
        parent[e] = parent[parent[e]];
        e = parent[e];
    }
    return e;
}

// The smaller root wins, so a region's name does not depend on the order its cells were joined in.
void join(std::vector<int32_t>& parent, int32_t a, int32_t b) {
    a = rootOf(parent, a);
    b = rootOf(parent, b);
    if (a < b)
        parent[b] = a;
    else if (b < a)
        parent[a] = b;
}

inline size_t columnIndex(const PathRegions& r, int x, int z) { return (size_t)(x - 1) * r.sizeZ + (z - 1); }

// Joins every walkable cell of column a with those of column b one layer up, level or one down.
void joinColumns(PathRegions& r, std::vector<int32_t>& parent, size_t a, size_t b) {
    for (int32_t i = r.columnFirst[a]; i < r.columnFirst[a + 1]; ++i)
        for (int32_t j = r.columnFirst[b]; j < r.columnFirst[b + 1]; ++j) {
            const int dy = (int)r.entryY[i] - (int)r.entryY[j];
            if (dy >= -1 && dy <= 1) join(parent, i, j);
        }
}

// Lists the walkable cells and names their regions; false when the memory cannot be had.
bool buildRegions(PathRegions& r, const World& world) {
    const BlockGrid& grid = world.worldGrid;
    r.columnFirst.assign((size_t)r.sizeX * r.sizeZ + 1, 0);
    r.entryY.clear();
    for (int x = 1; x <= r.sizeX; ++x)
        for (int z = 1; z <= r.sizeZ; ++z) {
            r.columnFirst[columnIndex(r, x, z)] = (int32_t)r.entryY.size();
            const uint8_t* column = grid.cells + cellOffset(grid, x, 0, z);
            for (int y = 1; y <= r.height; ++y)
                if (column[y] == Air && isSolid(column[y - 1])) r.entryY.push_back((uint16_t)y);
        }
    r.columnFirst.back() = (int32_t)r.entryY.size();
    std::vector<int32_t> parent(r.entryY.size());
    for (size_t e = 0; e < parent.size(); ++e) parent[e] = (int32_t)e;
    // Four of the eight directions meet every neighbouring pair once.
    for (int x = 1; x <= r.sizeX; ++x)
        for (int z = 1; z <= r.sizeZ; ++z) {
            const size_t a = columnIndex(r, x, z);
            if (z < r.sizeZ) joinColumns(r, parent, a, columnIndex(r, x, z + 1));
            if (x == r.sizeX) continue;
            for (int dz = -1; dz <= 1; ++dz)
                if (z + dz >= 1 && z + dz <= r.sizeZ)
                    joinColumns(r, parent, a, columnIndex(r, x + 1, z + dz));
        }
    r.entryRegion.resize(parent.size());
    for (size_t e = 0; e < parent.size(); ++e) r.entryRegion[e] = rootOf(parent, (int32_t)e);
    r.entryVisited.assign(parent.size(), 0);
    return true;
}

} // namespace

void forgetPathRegions(PathSearch& search) {
    delete search.regions;
    search.regions = nullptr;
}

PathRegions* pathRegionsFor(PathSearch& search, const World& world) {
    PathRegions* r = search.regions;
    if (r && r->sizeX == world.sizeX && r->sizeZ == world.sizeZ && r->height == world.height &&
        r->worldCells == world.worldGrid.cells)
        return r;
    forgetPathRegions(search);
    if (world.sizeX < 1 || world.sizeZ < 1 || world.height < 1 || world.height > 65535 ||
        !gridFitsWorld(world, world.worldGrid))
        return nullptr;
    r = new (std::nothrow) PathRegions{};
    if (!r) return nullptr;
    r->sizeX = world.sizeX;
    r->sizeZ = world.sizeZ;
    r->height = world.height;
    r->worldCells = world.worldGrid.cells;
    try {
        buildRegions(*r, world);
    } catch (const std::bad_alloc&) {
        delete r;
        return nullptr;
    }
    search.regions = r;
    return r;
}

int32_t regionEntry(const PathRegions& r, const Cell& c) {
    if (c.x < 1 || c.x > r.sizeX || c.z < 1 || c.z > r.sizeZ || c.y < 1 || c.y > r.height) return -1;
    const size_t col = columnIndex(r, c.x, c.z);
    for (int32_t e = r.columnFirst[col]; e < r.columnFirst[col + 1]; ++e)
        if (r.entryY[e] == c.y) return e;
    return -1;
}

// ---------------------------------------------------------------------------------------------------
// The nearest cell of a region
// ---------------------------------------------------------------------------------------------------

namespace {

bool isAvoided(const std::vector<Cell>& avoid, const Cell& c) {
    return std::find(avoid.begin(), avoid.end(), c) != avoid.end();
}

struct Nearness {
    uint64_t horizontal; // squared, to the target's column
    uint64_t vertical;
};

inline uint64_t absDiff(int64_t a, int64_t b) { return (uint64_t)(a < b ? b - a : a - b); }

// Every cell of the region in column (x, z) against the best so far.
void offerColumn(const PathRegions& r, int32_t region, int x, int z, const Cell& target,
                 const std::vector<Cell>& avoid, Nearness& best, Cell& nearest, bool& any) {
    const size_t col = columnIndex(r, x, z);
    const uint64_t dx = absDiff(x, target.x), dz = absDiff(z, target.z), h = dx * dx + dz * dz;
    if (any && h > best.horizontal) return;
    for (int32_t e = r.columnFirst[col]; e < r.columnFirst[col + 1]; ++e) {
        if (r.entryRegion[e] != region) continue;
        const Cell c(x, r.entryY[e], z);
        const Nearness n = {h, absDiff(c.y, target.y)};
        if (any && (n.horizontal > best.horizontal ||
                    (n.horizontal == best.horizontal && n.vertical >= best.vertical)))
            continue;
        if (isAvoided(avoid, c)) continue;
        best = n;
        nearest = c;
        any = true;
    }
}

} // namespace

// The rings are walked from the target's column clamped into the world (a target off the world has its
// nearest columns on the edge that faces it). Clamping only shortens each axis's distance, so every
// column of ring w lies at least w squared from the target's column, which ends the walk.
bool nearestRegionCell(const PathRegions& r, int32_t region, const Cell& target,
                       const std::vector<Cell>& avoid, Cell& nearest) {
    const int cx = (int)std::clamp<int64_t>(target.x, 1, r.sizeX),
              cz = (int)std::clamp<int64_t>(target.z, 1, r.sizeZ);
    Nearness best = {0, 0};
    bool any = false;
    const int widest = std::max(r.sizeX, r.sizeZ);
    for (int w = 0; w <= widest; ++w) {
        if (any && (uint64_t)w * (uint64_t)w > best.horizontal) break;
        for (int x = cx - w; x <= cx + w; ++x) {
            if (x < 1 || x > r.sizeX) continue;
            const bool edgeRow = x == cx - w || x == cx + w;
            for (int z = cz - w; z <= cz + w; z += edgeRow ? 1 : 2 * w) {
                if (z >= 1 && z <= r.sizeZ) offerColumn(r, region, x, z, target, avoid, best, nearest, any);
            }
        }
    }
    return any;
}

// Candidates are gathered ring by ring in the walk's order, so a stable sort keeps that order among
// equals; the walk ends once a ring lies beyond the wanted-th best.
std::vector<Cell> nearestRegionCells(const PathRegions& r, int32_t region, const Cell& target, size_t wanted,
                                     const std::vector<uint64_t>& takenKeys) {
    struct Found {
        Nearness n;
        Cell cell;
    };
    std::vector<Found> found;
    const auto before = [](const Found& a, const Found& b) {
        return a.n.horizontal < b.n.horizontal ||
               (a.n.horizontal == b.n.horizontal && a.n.vertical < b.n.vertical);
    };
    if (wanted == 0) return {};
    const int cx = (int)std::clamp<int64_t>(target.x, 1, r.sizeX),
              cz = (int)std::clamp<int64_t>(target.z, 1, r.sizeZ);
    const int widest = std::max(r.sizeX, r.sizeZ);
    uint64_t bar = UINT64_MAX; // the wanted-th best horizontal distance so far
    for (int w = 0; w <= widest; ++w) {
        if ((uint64_t)w * (uint64_t)w > bar) break;
        for (int x = cx - w; x <= cx + w; ++x) {
            if (x < 1 || x > r.sizeX) continue;
            const bool edgeRow = x == cx - w || x == cx + w;
            for (int z = cz - w; z <= cz + w; z += edgeRow ? 1 : 2 * w) {
                if (z < 1 || z > r.sizeZ) continue;
                const size_t col = columnIndex(r, x, z);
                const uint64_t dx = absDiff(x, target.x), dz = absDiff(z, target.z), h = dx * dx + dz * dz;
                for (int32_t e = r.columnFirst[col]; e < r.columnFirst[col + 1]; ++e) {
                    const Cell c(x, r.entryY[e], z);
                    if (r.entryRegion[e] != region ||
                        std::binary_search(takenKeys.begin(), takenKeys.end(), pathCellKey(c)))
                        continue;
                    found.push_back({{h, absDiff(c.y, target.y)}, c});
                }
            }
        }
        if (found.size() >= wanted) {
            std::vector<uint64_t> hs;
            for (const Found& f : found) hs.push_back(f.n.horizontal);
            std::nth_element(hs.begin(), hs.begin() + (ptrdiff_t)(wanted - 1), hs.end());
            bar = hs[wanted - 1];
        }
    }
    std::stable_sort(found.begin(), found.end(), before);
    size_t keep = std::min(wanted, found.size());
    while (keep < found.size() && keep > 0 && !before(found[keep - 1], found[keep])) ++keep;
    std::vector<Cell> cells;
    for (size_t i = 0; i < keep; ++i) cells.push_back(found[i].cell);
    return cells;
}

// ---------------------------------------------------------------------------------------------------
// The far search
// ---------------------------------------------------------------------------------------------------

namespace {

constexpr int64_t farWeightMoves = 2, farWeightLeft = 3; // the bound weighs 1.5 moves

// The fewest moves that could join c and goal: a move shifts each axis by one at most.
inline int32_t movesAtLeast(const Cell& c, const Cell& goal) {
    const int64_t d = std::max({absDiff(c.x, goal.x), absDiff(c.z, goal.z), absDiff(c.y, goal.y)});
    return (int32_t)std::min<int64_t>(d, INT32_MAX / 2);
}

void pathTo(CellPath& path, const std::vector<FarNode>& nodes, int32_t end) {
    int32_t n = 0;
    for (int32_t i = end; nodes[i].parent != i; i = nodes[i].parent) ++n;
    resizePath(path, n);
    if (!path.cells) return;
    for (int32_t i = end, at = n; at >= 0; i = nodes[i].parent, --at) path.cells[at] = nodes[i].cell;
}

} // namespace

// Open cells wait in buckets by farWeightMoves * moves + farWeightLeft * movesAtLeast: the bound weighs
// more than the moves made, so the search runs on towards the goal and lists far fewer cells than it
// would unweighted (6,600 against 68,000 from the start to the default world's far corner), for a path
// a few moves in a hundred longer (626 against 612 there). Within a bucket the last listed goes first,
// which runs straight on where open ground offers many equal ways. A cell is listed once, on its first
// meeting, so no bound on the length is promised; the tests hold it to a tenth over the shortest on
// open ground.
Cell farPath(CellPath& path, PathRegions& r, const Cell& start, const Cell& goal) {
    resizePath(path, 0);
    if (path.cells) path.cells[0] = start;
    r.farListed = 0;
    const int32_t first = regionEntry(r, start), last = regionEntry(r, goal);
    if (first < 0 || last < 0 || r.entryRegion[first] != r.entryRegion[last] || first == last) return start;
    std::vector<FarNode>& nodes = r.farNodes;
    std::vector<std::vector<int32_t>>& buckets = r.farBuckets;
    nodes.clear();
    if (buckets.empty()) buckets.resize(1);
    // The smallest weight any cell can have: the bound falls by one a move at most, so a cell m moves
    // out weighs at least farWeightMoves * m + farWeightLeft * (h - m) for h the start's bound, and the
    // least of that over m <= h is farWeightMoves * h.
    const int64_t base = farWeightMoves * movesAtLeast(start, goal);
    nodes.push_back({start, first, 0, 0});
    r.entryVisited[first] = 1;
    buckets[0].push_back(0);
    int32_t found = -1, best = 0, bestLeft = movesAtLeast(start, goal);
    size_t low = 0;     // no bucket below it holds a cell
    size_t highest = 0; // nor any above this one
    while (found < 0) {
        while (low <= highest && buckets[low].empty()) ++low;
        if (low > highest) break;
        const int32_t cur = buckets[low].back();
        buckets[low].pop_back();
        const FarNode node = nodes[cur];
        if (node.entry == last) {
            found = cur;
            break;
        }
        if ((int32_t)nodes.size() + 24 > farNodeLimit) break;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz) {
                const int x = node.cell.x + dx, z = node.cell.z + dz;
                if ((!dx && !dz) || x < 1 || x > r.sizeX || z < 1 || z > r.sizeZ) continue;
                const size_t col = columnIndex(r, x, z);
                for (int32_t e = r.columnFirst[col]; e < r.columnFirst[col + 1]; ++e) {
                    const int dy = (int)r.entryY[e] - node.cell.y;
                    if (dy < -1 || dy > 1 || r.entryVisited[e]) continue;
                    r.entryVisited[e] = 1;
                    const Cell c(x, r.entryY[e], z);
                    const int32_t left = movesAtLeast(c, goal), index = (int32_t)nodes.size();
                    nodes.push_back({c, e, cur, node.moves + 1});
                    if (left < bestLeft) bestLeft = left, best = index;
                    const size_t to =
                        (size_t)(farWeightMoves * (node.moves + 1) + farWeightLeft * left - base);
                    if (to >= buckets.size()) buckets.resize(to + 1);
                    highest = std::max(highest, to);
                    buckets[to].push_back(index);
                    if (to < low) low = to;
                }
            }
    }
    for (const FarNode& n : nodes) r.entryVisited[n.entry] = 0;
    for (size_t b = 0; b <= highest; ++b) buckets[b].clear();
    r.farListed = (int32_t)nodes.size();
    const int32_t end = found >= 0 ? found : best;
    if (end == 0) return start;
    pathTo(path, nodes, end);
    return path.last >= 1 ? path.cells[path.last] : start;
}
