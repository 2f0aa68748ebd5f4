// sim/group_paths.h — where units ordered together to one cell go, and their paths, from one search
// from their ends whatever their number.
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
// and paths[k] its path there (entry 0 alone when it stays). Each unit ends on a cell of its own that
// is not in `avoid` (where the other units rest): the target for the first that can reach it, then the
// nearest cells its region offers, by findPathOrNearest's nearness (horizontal, then vertical distance
// to the target; ties in the order of the world's regions' ring walk, or of a search from the first unit
// of that region when the regions cannot be had), one per unit, units trading ends so that each takes
// the end nearest it where it can. A unit with no free cell left in its region stays. The caller frees
// the paths. Up to three units go one by one (findPathOrNearest); more cost one search from all ends
// at once, a short far search for each unit whose nearest end is another's, and for units beyond the
// node limit one far search and a short one onto and off its route for each. noRoute, when given, gets
// per unit whether the target has no route from it (findPathOrNearest's targetUnreachable), as against
// one taken by another unit.
void findGroupPaths(std::vector<CellPath>& paths, std::vector<Cell>& ends, PathSearch& search,
                    const World& world, const std::vector<Cell>& starts, const Cell& target,
                    const std::vector<Cell>& avoid, std::vector<uint8_t>* noRoute = nullptr);
