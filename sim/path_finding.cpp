// sim/path_finding.cpp — the breadth-first search and its examined-cell bookkeeping.
//
// The search is the plain first-in, first-out one in which every walkable neighbour of an expanded
// cell is appended, repeats included, and a repeat is dropped when its turn comes; its node limit
// counts those repeats. This version drops a repeat when it would be appended instead, so the list
// holds each cell once, in the same order and with the same parents, and keeps `virtualNext`, the
// index the plain list would hand out next, for the limit. Paths and failures are the same; a test
// keeps the plain version beside it.
#include "sim/path_finding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "sim/grid.h"
#include "sim/path_finding_far.h"

// ---------------------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------------------

// The tables alone: the regions check the world they were made for themselves.
static void freeTables(PathSearch& search) {
    std::free(search.pathNodes);
    std::free(search.columnMark);
    std::free(search.heightRows);
    PathRegions* regions = search.regions;
    search = PathSearch{};
    search.regions = regions;
}

void releasePathTables(PathSearch& search) {
    forgetPathRegions(search);
    freeTables(search);
}

// Sizes are 32-bit, so (size + 1) products fit 64 bits; calloc checks the multiplication by the
// element size itself.
bool preparePathTables(PathSearch& search, const World& world) {
    if (search.pathNodes && search.tableSizeX == world.sizeX && search.tableSizeZ == world.sizeZ &&
        search.tableHeight == world.height)
        return true;
    freeTables(search);
    if (world.sizeX < 0 || world.sizeZ < 0 || world.height < 0) return false;
    search.pathNodes = (PathNode*)std::malloc(sizeof(PathNode) * (pathNodeLimit + 1));
    search.columnMark =
        (int32_t*)std::calloc(((size_t)world.sizeX + 1) * ((size_t)world.sizeZ + 1), sizeof(int32_t));
    search.heightRows = (uint8_t*)std::calloc((size_t)heightRowCapacity, (size_t)world.height + 1);
    if (!search.pathNodes || !search.columnMark || !search.heightRows) {
        freeTables(search);
        return false;
    }
    search.tableSizeX = world.sizeX;
    search.tableSizeZ = world.sizeZ;
    search.tableHeight = world.height;
    return true;
}

static inline int32_t& columnMarkAt(PathSearch& s, int x, int z) {
    return s.columnMark[(ptrdiff_t)x * (s.tableSizeZ + 1) + z];
}

static inline uint8_t* heightRow(PathSearch& s, int32_t row) {
    return s.heightRows + (ptrdiff_t)row * (s.tableHeight + 1);
}

// Marks height y of the column whose columnMark entry is `mark` as taken; false when it was already.
// rowsUsed stays below heightRowCapacity because every row joins two marked cells and at most
// pathNodeLimit + 1 cells are marked.
static inline bool markHeight(PathSearch& s, int32_t& mark, int y) {
    if (mark == y) return false; // the commonest case: a column taken at this one height
    if (mark == 0) {
        mark = y;
        return true;
    }
    if (mark > 0) {
        int32_t row = s.rowsUsed++;
        heightRow(s, row)[y] = 1;
        heightRow(s, row)[mark] = 1;
        mark = -row - 1;
        return true;
    }
    uint8_t& seen = heightRow(s, -mark - 1)[y];
    if (seen) return false;
    seen = 1;
    return true;
}

// Returns the tables to all zero: only the columns of listed nodes and the handed-out rows were written.
static void clearMarks(PathSearch& s, int32_t nodeCount) {
    for (int32_t i = 0; i < nodeCount; ++i) columnMarkAt(s, s.pathNodes[i].cell.x, s.pathNodes[i].cell.z) = 0;
    std::memset(s.heightRows, 0, (size_t)s.rowsUsed * (s.tableHeight + 1));
}

// ---------------------------------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------------------------------

void resizePath(CellPath& path, int32_t last) {
    std::free(path.cells);
    path.cells = nullptr;
    path.last = -1;
    if (last < 0) return;
    path.cells = (Cell*)std::calloc((size_t)last + 1, sizeof(Cell));
    if (path.cells) path.last = last;
}

void freePath(CellPath& path) { resizePath(path, -1); }

static void singleEntryPath(CellPath& path, const Cell& start) {
    resizePath(path, 0);
    if (path.cells) path.cells[0] = start;
}

// Walks back from node `found` to the start: entry n is the found cell, entry 0 the start.
static void buildPath(CellPath& path, const PathNode* pathNodes, int32_t found) {
    int32_t n = 0;
    for (int32_t i = found; i != 0; i = pathNodes[i].parentIndex) ++n;
    resizePath(path, n);
    if (!path.cells) return;
    int32_t at = n;
    for (int32_t i = found; i != 0; i = pathNodes[i].parentIndex) path.cells[at--] = pathNodes[i].cell;
    path.cells[0] = pathNodes[0].cell;
}

// ---------------------------------------------------------------------------------------------------
// Search
// ---------------------------------------------------------------------------------------------------

static bool inInterior(const World& world, int x, int y, int z) {
    return x >= 1 && x <= world.sizeX && y >= 1 && y <= world.height && z >= 1 && z <= world.sizeZ;
}

bool cellWalkable(const World& world, int x, int y, int z) {
    return inInterior(world, x, y, z) && gridFitsWorld(world, world.worldGrid) &&
           blockAt(world.worldGrid, x, y, z) == Air && isSolid(blockAt(world.worldGrid, x, y - 1, z));
}

// Neighbour order of an expansion, within one height.
static const int stepX[8] = {1, 0, -1, 0, 1, 1, -1, -1};
static const int stepZ[8] = {0, 1, 0, -1, 1, -1, 1, -1};

// How far a cell lies from the target, for the search that settles for the nearest cell: the squared
// horizontal distance to the target's column first, then the vertical distance. In 64 bits, which hold
// the squares of any two 32-bit cells' differences.
struct NearnessKey {
    int64_t horizontal;
    int64_t vertical;
};

static inline NearnessKey nearness(int x, int y, int z, const Cell& target) {
    const int64_t dx = (int64_t)x - target.x, dz = (int64_t)z - target.z, dy = (int64_t)y - target.y;
    return {dx * dx + dz * dz, dy < 0 ? -dy : dy};
}

static inline bool nearer(const NearnessKey& a, const NearnessKey& b) {
    return a.horizontal < b.horizontal || (a.horizontal == b.horizontal && a.vertical < b.vertical);
}

static bool avoided(const std::vector<Cell>* avoid, const Cell& cell) {
    if (!avoid) return false;
    for (const Cell& a : *avoid)
        if (a == cell) return true;
    return false;
}

// Bit d of walk[k] says neighbour d of the cell at height y of `column` is walkable at height y + 1 - k.
// Computed without branches: which neighbours are walkable is as good as random to the branch
// predictor. Layer 0 is the ring, so from layer 1 no descent is looked for (and nothing below the grid
// is read).
static inline void walkableNeighbours(const uint8_t* column, const ptrdiff_t* stepOffset, int y,
                                      unsigned walk[3]) {
    walk[0] = walk[1] = walk[2] = 0;
    const int below = y >= 2 ? y - 2 : y;
    const unsigned descend = y >= 2;
    for (int d = 0; d < 8; ++d) {
        const uint8_t* c = column + stepOffset[d];
        const unsigned up = c[y + 1], here = c[y], down = c[y - 1];
        walk[0] |= (unsigned)((up == Air) & isSolid(here)) << d;
        walk[1] |= (unsigned)((here == Air) & isSolid(down)) << d;
        walk[2] |= (unsigned)((down == Air) & isSolid(c[below]) & descend) << d;
    }
}

// What an expansion needs of the world and the tables, worked out once per search.
struct Expansion {
    const BlockGrid* worldGrid;
    ptrdiff_t stepOffset[8]; // to neighbour d in the world's grid
    ptrdiff_t markStep[8];   // to neighbour d in columnMark
};

static Expansion makeExpansion(const PathSearch& search, const World& world) {
    Expansion e;
    e.worldGrid = &world.worldGrid;
    for (int d = 0; d < 8; ++d) {
        e.stepOffset[d] = stepX[d] * world.worldGrid.strideX + stepZ[d] * world.worldGrid.strideZ;
        e.markStep[d] = (ptrdiff_t)stepX[d] * (search.tableSizeZ + 1) + stepZ[d];
    }
    return e;
}

// Lists every walkable neighbour of node `cur` not yet marked, in the ranked move order, while the
// plain list (virtualNext) has room. The caller has checked that four more nodes fit.
static inline void expandNode(PathSearch& search, const Expansion& e, int32_t cur, int32_t& next,
                              int32_t& virtualNext) {
    const Cell at = search.pathNodes[cur].cell;
    const int x = at.x, y = at.y, z = at.z;
    unsigned walk[3];
    walkableNeighbours(e.worldGrid->cells + cellOffset(*e.worldGrid, x, 0, z), e.stepOffset, y, walk);
    int32_t* markHere = &columnMarkAt(search, x, z);
    for (int k = 0; k < 3; ++k) {
        const int m = y + 1 - k;
        for (unsigned bits = walk[k]; bits; bits &= bits - 1) {
            const int d = __builtin_ctz(bits);
            if (virtualNext <= pathNodeLimit && markHeight(search, markHere[e.markStep[d]], m))
                search.pathNodes[next++] = {cur, Cell(x + stepX[d], m, z + stepZ[d])};
            ++virtualNext;
        }
    }
}

// findPathOrNearest past the node limit: to the target when the unit's region holds it (and no one has
// it), else to the region's nearest free cell. False, with nothing done, when the regions cannot be had
// or the start is no walkable cell.
static bool farSearch(CellPath& path, PathSearch& search, const World& world, const Cell& start,
                      const Cell& target, bool targetWalkable, Cell& end, const std::vector<Cell>& avoid) {
    PathRegions* regions = pathRegionsFor(search, world);
    const int32_t from = regions ? regionEntry(*regions, start) : -1;
    if (from < 0) return false;
    const int32_t region = regions->entryRegion[from];
    const int32_t to = targetWalkable ? regionEntry(*regions, target) : -1;
    search.targetUnreachable = to < 0 || regions->entryRegion[to] != region;
    Cell goal = target;
    if ((search.targetUnreachable || avoided(&avoid, target)) &&
        !nearestRegionCell(*regions, region, target, avoid, goal))
        goal = start;
    end = farPath(path, *regions, start, goal);
    return true;
}

// The one breadth-first search behind findPath and findPathOrNearest. With `nearest` set it also keeps,
// among the cells it examines, the first one (in its own order) of the smallest NearnessKey that is not
// in `avoid`, and walks there when the target is never met (or is to be avoided); *nearest then says
// where the path ends.
static void searchPath(CellPath& path, PathSearch& search, const World& world, const Cell& start,
                       const Cell& target, Cell* nearest, const std::vector<Cell>* avoid) {
    search.pathCellsExamined = 0;
    search.rowsUsed = 0;
    search.targetUnreachable = 0;
    if (nearest) *nearest = start;
    // The start is taken as it is, walkable or not; only one outside the interior would make the
    // expansion read beyond the grid's ring.
    if (!inInterior(world, start.x, start.y, start.z)) return singleEntryPath(path, start);
    if (start == target && !avoided(avoid, target)) return singleEntryPath(path, start);
    // No walkable cell is ever equal to such a target: the full search would only exhaust its region,
    // which is worth it only when the nearest cell is wanted.
    const bool targetWalkable = cellWalkable(world, target.x, target.y, target.z);
    if (!nearest && !targetWalkable) return singleEntryPath(path, start);
    if (!preparePathTables(search, world)) return singleEntryPath(path, start);

    const Expansion expansion = makeExpansion(search, world);
    PathNode* pathNodes = search.pathNodes;
    pathNodes[0] = {0, start};
    markHeight(search, columnMarkAt(search, start.x, start.z), start.y);
    int32_t next = 1;        // next free index of this list
    int32_t virtualNext = 1; // next free index of a list that kept every repeat
    int32_t found = -1;
    int32_t best = -1; // the nearest cell examined so far that may be an end, when it is wanted
    NearnessKey bestKey = {INT64_MAX, INT64_MAX};
    const bool targetAvoided = avoided(avoid, target);
    bool limitReached = false;
    for (int32_t cur = 0; cur < next; ++cur) {
        const PathNode node = pathNodes[cur];
        ++search.pathCellsExamined;
        if (node.cell == target && !targetAvoided) {
            found = cur;
            break;
        }
        const int x = node.cell.x, y = node.cell.y, z = node.cell.z;
        if (nearest) {
            const NearnessKey key = nearness(x, y, z, target);
            if ((best < 0 || nearer(key, bestKey)) && !avoided(avoid, node.cell)) {
                bestKey = key;
                best = cur;
            }
        }
        if (pathNodeLimit < virtualNext + 4) {
            limitReached = true;
            break;
        }
        expandNode(search, expansion, cur, next, virtualNext);
    }

    // Without the regions the order goes as far as the node limit let it see.
    if (nearest && found < 0 && limitReached &&
        farSearch(path, search, world, start, target, targetWalkable, *nearest, *avoid))
        return clearMarks(search, next);
    // An exhausted region that never met the target has no route to it.
    if (nearest && found < 0) search.targetUnreachable = !targetWalkable || !searchListed(search, target);
    // best 0 is the start itself; -1 when every examined cell was to be avoided: the unit stays.
    if (found < 0 && nearest && best > 0) found = best;
    if (found >= 0) {
        buildPath(path, pathNodes, found);
        if (nearest && path.last >= 1) *nearest = path.cells[path.last];
    } else {
        singleEntryPath(path, start);
    }
    clearMarks(search, next);
}

void findPath(CellPath& path, PathSearch& search, const World& world, const Unit& unit, const Cell& target) {
    searchPath(path, search, world, unit.position, target, nullptr, nullptr);
}

Cell findPathOrNearest(CellPath& path, PathSearch& search, const World& world, const Unit& unit,
                       const Cell& target, const std::vector<Cell>& avoid) {
    Cell end;
    searchPath(path, search, world, unit.position, target, &end, &avoid);
    return end;
}

// ---------------------------------------------------------------------------------------------------
// Searches from several cells
// ---------------------------------------------------------------------------------------------------

// A cell of the grid as one number: every coordinate lies within the grid and its ring, below 2^21.
uint64_t pathCellKey(const Cell& c) {
    return (uint64_t)(uint32_t)c.x << 42 | (uint64_t)(uint32_t)c.y << 21 | (uint64_t)(uint32_t)c.z;
}

// Goals are looked up by key in a sorted copy: a handful of comparisons per examined cell.
int32_t searchFromSeeds(PathSearch& search, const World& world, const std::vector<Cell>& seeds,
                        const std::vector<Cell>& goals, std::vector<int32_t>& goalNodes) {
    search.pathCellsExamined = 0;
    search.rowsUsed = 0;
    goalNodes.assign(goals.size(), -1);
    if (!gridFitsWorld(world, world.worldGrid) || !preparePathTables(search, world)) return 0;
    int32_t next = 0;
    for (const Cell& c : seeds)
        if (next <= pathNodeLimit && inInterior(world, c.x, c.y, c.z) &&
            markHeight(search, columnMarkAt(search, c.x, c.z), c.y)) {
            search.pathNodes[next] = {next, c};
            ++next;
        }
    std::vector<std::pair<uint64_t, int32_t>> goalKeys;
    for (size_t k = 0; k < goals.size(); ++k) goalKeys.push_back({pathCellKey(goals[k]), (int32_t)k});
    std::sort(goalKeys.begin(), goalKeys.end());
    size_t goalsLeft = goalKeys.size();
    const Expansion expansion = makeExpansion(search, world);
    int32_t virtualNext = next;
    for (int32_t cur = 0; cur < next; ++cur) {
        ++search.pathCellsExamined;
        if (goalsLeft > 0) {
            const uint64_t key = pathCellKey(search.pathNodes[cur].cell);
            auto it = std::lower_bound(goalKeys.begin(), goalKeys.end(), std::make_pair(key, (int32_t)-1));
            for (; it != goalKeys.end() && it->first == key; ++it) {
                goalNodes[it->second] = cur;
                --goalsLeft;
            }
            if (goalsLeft == 0 && !goals.empty()) break;
        }
        if (pathNodeLimit < virtualNext + 4) break;
        expandNode(search, expansion, cur, next, virtualNext);
    }
    return next;
}

bool searchListed(PathSearch& search, const Cell& cell) {
    if (!search.pathNodes || cell.x < 0 || cell.z < 0 || cell.x > search.tableSizeX ||
        cell.z > search.tableSizeZ || cell.y < 1 || cell.y > search.tableHeight)
        return false;
    const int32_t mark = columnMarkAt(search, cell.x, cell.z);
    if (mark >= 0) return mark == cell.y;
    return heightRow(search, -mark - 1)[cell.y] != 0;
}

void finishSearch(PathSearch& search, int32_t count) {
    if (search.pathNodes) clearMarks(search, count);
}
