// sim/group_paths.h — where units ordered together to one cell go, and their paths, from two searches
// whatever their number.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/cell.h"
#include "sim/grid.h"
#include "sim/path_finding.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// For units standing at `starts` (in order) ordered together to `target`: ends[k] is where unit k goes
// and paths[k] its path there (as findPath gives it; entry 0 alone when it stays). Each unit ends on a
// cell of its own that is not in `avoid` (where the other units rest): the target for the first that
// can reach it, then the nearest cells its region offers, by findPathOrNearest's nearness (horizontal,
// then vertical distance to the target, then the order of a search from the first unit of that
// region), one per unit in order. A unit with no free cell left in its region stays. The caller frees
// the paths. Costs two region searches per region the units stand in, and a short search for each unit
// whose nearest end is another's. noRoute, when given, gets per unit whether the target has no route
// from it (findPathOrNearest's targetUnreachable), as against one taken by another unit.
void findGroupPaths(std::vector<CellPath>& paths, std::vector<Cell>& ends, PathSearch& search,
                    const World& world, const std::vector<Cell>& starts, const Cell& target,
                    const std::vector<Cell>& avoid, std::vector<uint8_t>* noRoute = nullptr);
