// sim/path_finding_far.h — orders beyond the breadth-first search's node limit: the world's walkable
// cells split into regions (the cells that reach one another), the nearest cell of a region to any
// target, and a best-first search over a region that goes however far the target lies.
//
// A region is a pure function of the true world, made by the first search that needs it and kept in
// the search's scratch: a loaded game makes it again from the same world and gets the same regions, so
// nothing of it is saved or hashed. A change of the true world must forget it (forgetPathRegions).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/cell.h"
#include "sim/grid.h"
#include "sim/path_finding.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// A cell the far search listed.
struct FarNode {
    Cell cell;
    int32_t entry;  // its entry in the regions
    int32_t parent; // index of the node it was reached from; its own index for the start
    int32_t moves;  // from the start
};

// The walkable cells column by column (x, then z, then y upwards), each with its region.
struct PathRegions {
    int32_t sizeX, sizeZ, height; // the world they were made for
    const uint8_t* worldCells;    // that world's true grid; another grid makes them again
    std::vector<int32_t>
        columnFirst; // first entry of column (x, z) at (x - 1) * sizeZ + z - 1; one more at the end
    std::vector<uint16_t> entryY;                 // the layer of each walkable cell
    std::vector<int32_t> entryRegion;             // the smallest entry index of the cell's region
    std::vector<uint8_t> entryVisited;            // scratch of farPath: all zero between searches
    std::vector<FarNode> farNodes;                // scratch of farPath: its list, kept for its memory
    std::vector<std::vector<int32_t>> farBuckets; // scratch of farPath: all empty between searches
    int32_t farListed;                            // cells the last farPath listed
};

constexpr int32_t farNodeLimit = 400000; // cells a far search may list before it settles for the best so far

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The search's regions for the world, made now when it has none for this world (about a pass over
// every column); null when they cannot be had (no memory, a world too tall for 16-bit layers).
PathRegions* pathRegionsFor(PathSearch& search, const World& world);

// Drops the search's regions: the true world changed, or the match ends.
void forgetPathRegions(PathSearch& search);

// The entry of walkable cell c in the regions; -1 when c is not a walkable cell of the world.
int32_t regionEntry(const PathRegions& regions, const Cell& c);

// The cell of region `region` nearest `target` that is not in `avoid`, by findPathOrNearest's nearness
// (squared horizontal distance to the target's column, then vertical distance), ties going to the
// column met first on rings of growing width round the target (then the lowest layer). Returns false
// when every cell of the region is avoided.
bool nearestRegionCell(const PathRegions& regions, int32_t region, const Cell& target,
                       const std::vector<Cell>& avoid, Cell& nearest);

// The `wanted` cells of region `region` nearest `target` (by nearestRegionCell's nearness) whose
// pathCellKey is not in `takenKeys` (sorted), best first, ties in nearestRegionCell's order; and after
// them every other such cell as near as the last. Fewer when the region has fewer.
std::vector<Cell> nearestRegionCells(const PathRegions& regions, int32_t region, const Cell& target,
                                     size_t wanted, const std::vector<uint64_t>& takenKeys);

// A best-first search over the region of `start` to `goal` (a cell of the same region), guided by the
// fewest moves the distance could take; the path holds the start at entry 0 and the goal last. When it
// lists farNodeLimit cells first, the path leads to the listed cell nearest the goal. Returns where the
// path ends (start alone when nothing nearer was listed).
Cell farPath(CellPath& path, PathRegions& regions, const Cell& start, const Cell& goal);
