// sim/path_finding.h — breadth-first walks over the true world, from a unit's cell to a target cell.
//
// A cell is walkable when it is Air in worldGrid and the cell below it is solid. A move goes to one of
// the eight horizontal neighbours, one level up, level or one level down; corners are cut freely and
// the head room above a cell is not looked at. Every move costs the same, so a found path has the
// fewest moves; among those it is the first when moves are ranked climbs, level, descents and, within
// one height, +x, +z, -x, -z, then the diagonals (+1, +1), (+1, -1), (-1, +1), (-1, -1).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/cell.h"
#include "sim/grid.h"
#include "sim/unit.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct PathNode {
    int32_t parentIndex; // node this one was reached from; 0 for the start and its direct successors
    Cell cell;
};

// A growable array of cells with lower bound 0.
struct CellPath {
    Cell* cells;  // owned; null when empty
    int32_t last; // last index; -1 when empty
};

constexpr int32_t pathNodeLimit = 200000; // node indices 0..200000

// A row goes to a column only when a second height of it is marked, and every marked cell is a node,
// so one search can never hand out more than half of its 200,001 nodes as rows.
constexpr int32_t heightRowCapacity = (pathNodeLimit + 1) / 2;

struct PathRegions; // sim/path_finding_far.h

// The search's working tables. They keep their memory between calls (made for one world size) and are
// all zero again when findPath returns; a zero record has none yet.
struct PathSearch {
    PathNode* pathNodes;       // the first-in, first-out node list, pathNodeLimit + 1 entries
    int32_t* columnMark;       // [x][z], (sizeX + 1) x (sizeZ + 1): 0 none, h > 0 height h,
                               // v < 0 the heights in row -v - 1 of heightRows
    uint8_t* heightRows;       // [row][y], heightRowCapacity rows of height + 1 bytes; 1 = examined
    int32_t rowsUsed;          // rows handed out by the last search
    int32_t pathCellsExamined; // cells the last search examined (expanded or found as the target)
    int32_t tableSizeX;        // the world size the tables were made for; meaningless without tables
    int32_t tableSizeZ;
    int32_t tableHeight;
    PathRegions* regions;      // owned; the walkable cells' regions, made by the first far search
    int32_t targetUnreachable; // truth value: the last findPathOrNearest found no route to its target
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Air with a solid cell below, in the world's worldGrid; false for any cell outside the interior.
bool cellWalkable(const World& world, int x, int y, int z);

// Searches the world's worldGrid from unit.position to target, in the search's tables. On success the
// path holds 0..n, n >= 1: entry 0 the
// unit's position, 1..n the cells to enter, n the target. Otherwise (no route, a target that is not
// walkable, the node limit reached, the target equal to the start) it holds the single entry 0, the
// unit's position, as it is when the tables cannot be had. Visits at most pathNodeLimit + 1 nodes,
// counting repeats of a cell.
void findPath(CellPath& path, PathSearch& search, const World& world, const Unit& unit, const Cell& target);

// findPath when the target is reached and not in `avoid`. Otherwise (a target that cannot be stood on,
// no route to it, a target in `avoid`) the path leads to the nearest cell of the unit's region that is
// not in `avoid`: the one of the smallest squared horizontal distance to the target's column, then of
// the smallest vertical distance to the target, then the first in the search's order, which is the one
// of fewest moves. Returns where the path ends: the target, that substitute, or the unit's own position
// when it is the nearest or no other cell will do (the path then holds entry 0 alone). `avoid` is where
// other units stand, so that units sent to one cell take distinct cells next to it; it is searched in
// full for each nearer cell, so it is meant to be short. Costs a search of the whole reachable region
// (up to the node limit) whenever the target is not taken. When the node limit ends that search, the
// order goes on over the world's regions (path_finding_far.h): to the target when it is in the unit's
// region, else to that region's nearest cell, wherever they lie (ties then go by nearestRegionCell);
// only a far search that lists farNodeLimit cells first stops short, on the listed cell nearest its
// goal. search.targetUnreachable tells whether the target has no route from the unit (not walkable,
// or another region), as against one merely avoided.
Cell findPathOrNearest(CellPath& path, PathSearch& search, const World& world, const Unit& unit,
                       const Cell& target, const std::vector<Cell>& avoid = {});

// The breadth-first search of findPath from several cells at once, for callers that read its node
// list. The seeds (those in the interior, each once) are listed first in their order, each its own
// parent; the search runs until every cell of `goals` has been examined (goalNodes[k] gets the node of
// goals[k], -1 for one never examined), the region is exhausted or the node limit is reached. Returns
// how many nodes were listed: pathNodes[0..count) in the search's order, the first
// pathCellsExamined of them examined. The marks stay for searchListed until finishSearch(count)
// clears them; no other search may run in between. 0 when the tables cannot be had.
int32_t searchFromSeeds(PathSearch& search, const World& world, const std::vector<Cell>& seeds,
                        const std::vector<Cell>& goals, std::vector<int32_t>& goalNodes);

// Whether the last searchFromSeeds listed the cell (so it is reachable from a seed).
bool searchListed(PathSearch& search, const Cell& cell);

// Returns the tables to all zero after searchFromSeeds listed `count` nodes.
void finishSearch(PathSearch& search, int32_t count);

// A cell of the grid as one number, ordered as x, then y, then z.
uint64_t pathCellKey(const Cell& c);

// Resizes the path to entries 0..last, all (0, 0, 0); last -1 frees it. A failed allocation leaves it empty.
void resizePath(CellPath& path, int32_t last);
void freePath(CellPath& path);

// Makes the tables zero-filled for the world's size, unless they already fit it (then they are zero
// from the last search). False when the memory cannot be had: the tables are then all absent.
bool preparePathTables(PathSearch& search, const World& world);

// Releases the working tables and the regions; the next search makes them again.
void releasePathTables(PathSearch& search);
