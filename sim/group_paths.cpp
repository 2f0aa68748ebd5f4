// sim/group_paths.cpp — the world's regions hand out the nearest free cells round the target, and one
// search from those cells back to the units gives every unit its way there.
//
// Sending the units one by one, as findPathOrNearest does, costs every unit after the first a search of
// its whole region (the target is taken by then). Here the regions name the units that share one and
// a ring walk round the target gives that region's best cells; the search starts from all ends at once
// and stops when it has met every unit, and each unit, in the order met, takes the end it was met from
// while that end is free. The others walk on from there to their own through a short far search among
// the ends. Without the regions (no memory) a search of the first unit's region lists its cells.
#include "sim/group_paths.h"

#include <algorithm>
#include <cstdlib>
#include <queue>

#include "sim/path_finding_far.h"
#include "sim/unit.h"

namespace {

// Up to this many units, sending them one by one costs at most two region searches, as the group's
// own two searches do, and ranks each unit's ties by its own search (the nearest to it).
constexpr size_t unitsSearchedOneByOne = 3;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// A listed cell ranked as findPathOrNearest ranks them. Unsigned, so that the sum of the two squares
// of any 32-bit differences fits.
struct Candidate {
    uint64_t horizontal; // squared horizontal distance to the target's column
    uint64_t vertical;   // distance to the target's layer
    int32_t node;        // index in the search's list: the earlier wins a tie
};

bool ranksBefore(const Candidate& a, const Candidate& b) {
    if (a.horizontal != b.horizontal) return a.horizontal < b.horizontal;
    if (a.vertical != b.vertical) return a.vertical < b.vertical;
    return a.node < b.node;
}

struct RanksBefore {
    bool operator()(const Candidate& a, const Candidate& b) const { return ranksBefore(a, b); }
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

Candidate rank(const Cell& c, const Cell& target, int32_t node) {
    const int64_t dx = (int64_t)c.x - target.x, dz = (int64_t)c.z - target.z, dy = (int64_t)c.y - target.y;
    const uint64_t ux = (uint64_t)(dx < 0 ? -dx : dx), uz = (uint64_t)(dz < 0 ? -dz : dz);
    return {ux * ux + uz * uz, (uint64_t)(dy < 0 ? -dy : dy), node};
}

// `taken` is a sorted list of cell keys.
bool isTaken(const std::vector<uint64_t>& taken, const Cell& c) {
    return std::binary_search(taken.begin(), taken.end(), pathCellKey(c));
}

void take(std::vector<uint64_t>& taken, const Cell& c) {
    const uint64_t key = pathCellKey(c);
    taken.insert(std::lower_bound(taken.begin(), taken.end(), key), key);
}

// The `wanted` best-ranked cells among the first `examined` nodes of the last search that are not
// taken, best first, and after them those as near as the last. A heap of the best so far keeps it one pass, whatever the region's size.
std::vector<Cell> nearestFree(const PathSearch& search, int32_t examined, const Cell& target, size_t wanted,
                              const std::vector<uint64_t>& taken) {
    std::priority_queue<Candidate, std::vector<Candidate>, RanksBefore> best; // worst kept on top
    for (int32_t i = 0; i < examined && wanted > 0; ++i) {
        const Candidate c = rank(search.pathNodes[i].cell, target, i);
        if (best.size() == wanted && !ranksBefore(c, best.top())) continue;
        if (isTaken(taken, search.pathNodes[i].cell)) continue;
        best.push(c);
        if (best.size() > wanted) best.pop();
    }
    std::vector<Candidate> kept;
    for (; !best.empty(); best.pop()) kept.push_back(best.top());
    std::reverse(kept.begin(), kept.end());
    // The cells as near as the last one kept, which the heap had no room for, join it: handOut chooses
    // among equally near cells by who is nearest to them.
    const size_t full = kept.size();
    for (int32_t i = 0; full > 0 && full == wanted && i < examined; ++i) {
        const Candidate c = rank(search.pathNodes[i].cell, target, i);
        if (c.horizontal == kept[full - 1].horizontal && c.vertical == kept[full - 1].vertical &&
            c.node > kept[full - 1].node && !isTaken(taken, search.pathNodes[i].cell))
            kept.push_back(c);
    }
    std::vector<Cell> cells;
    for (const Candidate& c : kept) cells.push_back(search.pathNodes[c.node].cell);
    return cells;
}

// The units sent one by one, each to findPathOrNearest's cell with the ends of those before it
// avoided: every unit after the first that does not win the target searches its whole region.
void findPathsOneByOne(std::vector<CellPath>& paths, std::vector<Cell>& ends, PathSearch& search,
                       const World& world, const std::vector<Cell>& starts, const Cell& target,
                       const std::vector<Cell>& avoid, std::vector<uint8_t>& noRoute) {
    std::vector<Cell> taken = avoid;
    Unit walker{};
    for (size_t k = 0; k < starts.size(); ++k) {
        walker.position = starts[k];
        ends[k] = findPathOrNearest(paths[k], search, world, walker, target, taken);
        noRoute[k] = search.targetUnreachable != 0;
        taken.push_back(ends[k]);
    }
}

// Whether the target has no route from the cells the last region search listed (`count` of them):
// it was not listed though the search ran out of cells, or it is not walkable, or the node limit ended
// the search and the world's regions put the target in another.
bool regionMissesTarget(PathSearch& search, const World& world, const Cell& start, const Cell& target,
                        int32_t count) {
    if (!cellWalkable(world, target.x, target.y, target.z)) return true;
    if (searchListed(search, target)) return false;
    if (search.pathCellsExamined >= count) return true;
    PathRegions* regions = pathRegionsFor(search, world);
    if (!regions) return false; // not known: said only when sure
    const int32_t from = regionEntry(*regions, start), to = regionEntry(*regions, target);
    return from >= 0 && (to < 0 || regions->entryRegion[from] != regions->entryRegion[to]);
}

// How far cell c lies from a unit at u for a tie between equally near ends: the moves it would take on
// open ground (a diagonal move is one), and the climbs.
int64_t openGroundMoves(const Cell& c, const Cell& u) {
    const int64_t dx = std::llabs((int64_t)c.x - u.x), dz = std::llabs((int64_t)c.z - u.z);
    return std::max(dx, dz) + std::llabs((int64_t)c.y - u.y);
}

// Gives the cells (best first) to the members in order: each takes the best one left or, where several
// left are as near the target as that one, the one of them nearest to itself (then the earliest), so
// that units on either side of a target fill their own side. Members left without a cell keep ends
// equal to their starts.
void handOut(std::vector<Cell>& ends, const std::vector<Cell>& cells, const std::vector<size_t>& members,
             const std::vector<Cell>& starts, const Cell& target) {
    std::vector<uint8_t> given(cells.size(), 0);
    size_t first = 0; // the best cell not yet given
    for (size_t j : members) {
        while (first < cells.size() && given[first]) ++first;
        if (first == cells.size()) return;
        const Candidate bar = rank(cells[first], target, 0);
        size_t pick = first;
        for (size_t r = first + 1; r < cells.size(); ++r) {
            const Candidate c = rank(cells[r], target, 0);
            if (c.horizontal != bar.horizontal || c.vertical != bar.vertical) break;
            if (!given[r] && openGroundMoves(cells[r], starts[j]) < openGroundMoves(cells[pick], starts[j]))
                pick = r;
        }
        given[pick] = 1;
        ends[j] = cells[pick];
    }
}

// Entry 0 alone: the unit stays.
void stayPath(CellPath& path, const Cell& start) {
    resizePath(path, 0);
    if (path.cells) path.cells[0] = start;
}

// The path of the search's node `node` back to the seed it grew from: that node's cell first.
std::vector<Cell> wayToSeed(const PathSearch& search, int32_t node) {
    std::vector<Cell> cells{search.pathNodes[node].cell};
    for (int32_t i = node; search.pathNodes[i].parentIndex != i; i = search.pathNodes[i].parentIndex)
        cells.push_back(search.pathNodes[search.pathNodes[i].parentIndex].cell);
    return cells;
}

// path = `approach` and then `leg` from its entry 1 on (leg starts where approach ends).
void joinPath(CellPath& path, const std::vector<Cell>& approach, const CellPath& leg) {
    const int32_t legMoves = leg.last > 0 ? leg.last : 0;
    resizePath(path, (int32_t)approach.size() - 1 + legMoves);
    if (!path.cells) return;
    for (size_t i = 0; i < approach.size(); ++i) path.cells[i] = approach[i];
    for (int32_t i = 1; i <= legMoves; ++i) path.cells[approach.size() - 1 + i] = leg.cells[i];
}

// The movers trade ends so that each, in the order the search from the ends met them, takes the end
// it was met from while that end is free: the ends stay the same cells, and a unit walks on through a
// second search only where the end nearest it went to a unit met sooner. The first mover keeps its end
// (the target, when it can have it); the rest keep their own or take the first left free.
void swapEndsByMeeting(std::vector<Cell>& ends, const std::vector<size_t>& movers,
                       const std::vector<std::vector<Cell>>& approaches,
                       const std::vector<int32_t>& goalNodes) {
    const size_t m = movers.size();
    if (m < 2) return;
    std::vector<std::pair<uint64_t, size_t>> endOf; // end cell key -> the mover it was handed to
    for (size_t p = 0; p < m; ++p) endOf.push_back({pathCellKey(ends[movers[p]]), p});
    std::sort(endOf.begin(), endOf.end());
    std::vector<size_t> byMeeting(m);
    for (size_t q = 0; q < m; ++q) byMeeting[q] = q;
    std::stable_sort(byMeeting.begin(), byMeeting.end(), [&](size_t a, size_t b) {
        return (uint32_t)goalNodes[a] < (uint32_t)goalNodes[b]; // never met (-1) last
    });
    std::vector<int32_t> owner(m, -1), given(m, -1); // owner[p]: who takes mover p's end; given[q]: whose end
    owner[0] = 0;
    given[0] = 0;
    for (size_t q : byMeeting) {
        if (given[q] >= 0 || goalNodes[q] < 0) continue;
        const auto it = std::lower_bound(endOf.begin(), endOf.end(),
                                         std::make_pair(pathCellKey(approaches[q].back()), (size_t)0));
        if (it == endOf.end() || owner[it->second] >= 0) continue;
        owner[it->second] = (int32_t)q;
        given[q] = (int32_t)it->second;
    }
    size_t freeEnd = 0;
    for (size_t q = 0; q < m; ++q) {
        if (given[q] >= 0) continue;
        size_t p = q;
        if (owner[p] >= 0) {
            while (owner[freeEnd] >= 0) ++freeEnd; // as many ends as movers: one is left
            p = freeEnd;
        }
        owner[p] = (int32_t)q;
        given[q] = (int32_t)p;
    }
    std::vector<Cell> handed(m);
    for (size_t q = 0; q < m; ++q) handed[q] = ends[movers[given[q]]];
    for (size_t q = 0; q < m; ++q) ends[movers[q]] = handed[q];
}

void copyPath(CellPath& to, const CellPath& from) {
    resizePath(to, from.last);
    if (to.cells)
        for (int32_t i = 0; i <= to.last; ++i) to.cells[i] = from.cells[i];
}

// The fewest moves that could join a and b.
int64_t movesApart(const Cell& a, const Cell& b) {
    return std::max(
        {std::llabs((int64_t)a.x - b.x), std::llabs((int64_t)a.z - b.z), std::llabs((int64_t)a.y - b.y)});
}

// A far unit after the first of its group: it walks to the cell of the first one's `route` nearest it
// (the furthest along of equals), along the route to its end, and from there to its own end, so that
// only two short far searches are made for it; when it cannot get onto the route it searches alone.
// Returns where its path ends.
Cell joinRoute(CellPath& path, PathRegions& regions, const CellPath& route, const Cell& start,
               const Cell& end) {
    int32_t at = 0;
    int64_t nearest = INT64_MAX;
    for (int32_t i = 0; i <= route.last; ++i) {
        const int64_t d = movesApart(start, route.cells[i]);
        if (d <= nearest) nearest = d, at = i;
    }
    CellPath onto{nullptr, -1}, off{nullptr, -1};
    const Cell joined = farPath(onto, regions, start, route.cells[at]);
    const Cell left = farPath(off, regions, route.cells[route.last], end);
    if (!(joined == route.cells[at]) || !(left == end) || onto.last < 0 || off.last < 0) {
        freePath(onto);
        freePath(off);
        return farPath(path, regions, start, end);
    }
    resizePath(path, onto.last + (route.last - at) + off.last);
    if (path.cells) {
        int32_t n = 0;
        for (int32_t i = 0; i <= onto.last; ++i) path.cells[n++] = onto.cells[i];
        for (int32_t i = at + 1; i <= route.last; ++i) path.cells[n++] = route.cells[i];
        for (int32_t i = 1; i <= off.last; ++i) path.cells[n++] = off.cells[i];
    }
    freePath(onto);
    freePath(off);
    return path.last >= 1 ? path.cells[path.last] : start;
}

// Paths for the units `members` (of one region) to their ends: one search from every end that moves
// at once, then a short one for each unit whose nearest end is not its own. The units that search
// never meets (the node limit) go by the far search: the first of them alone, the others along its
// route (joinRoute). A unit whose end cannot be found again stays.
void walkToEnds(std::vector<CellPath>& paths, std::vector<Cell>& ends, PathSearch& search,
                const World& world, const std::vector<Cell>& starts, const std::vector<size_t>& members) {
    std::vector<size_t> movers;
    std::vector<Cell> seeds, goals;
    for (size_t j : members)
        if (!(ends[j] == starts[j])) {
            movers.push_back(j);
            seeds.push_back(ends[j]);
            goals.push_back(starts[j]);
        }
    std::vector<int32_t> goalNodes;
    const int32_t count = searchFromSeeds(search, world, seeds, goals, goalNodes);
    std::vector<std::vector<Cell>> approaches(movers.size());
    for (size_t q = 0; q < movers.size(); ++q)
        approaches[q] = goalNodes[q] >= 0 ? wayToSeed(search, goalNodes[q]) : std::vector<Cell>{starts[movers[q]]};
    finishSearch(search, count);
    swapEndsByMeeting(ends, movers, approaches, goalNodes);

    // The legs among the ends are short: the far search, which heads for its goal, lists fewer cells
    // on the way than a breadth-first one, which lists a disc round the leg's start.
    PathRegions* regions = pathRegionsFor(search, world);
    CellPath leg{nullptr, -1}, route{nullptr, -1};
    Unit walker{};
    for (size_t q = 0; q < movers.size(); ++q) {
        const size_t j = movers[q];
        if (goalNodes[q] < 0) { // beyond the node limit from every end: over the world's regions
            if (!regions) {
                ends[j] = starts[j];
            } else if (route.last < 1) {
                ends[j] = farPath(paths[j], *regions, starts[j], ends[j]);
                copyPath(route, paths[j]);
            } else {
                ends[j] = joinRoute(paths[j], *regions, route, starts[j], ends[j]);
            }
            continue;
        }
        walker.position = approaches[q].back();
        if (walker.position == ends[j]) freePath(leg);
        else if (regions) farPath(leg, *regions, walker.position, ends[j]);
        else findPath(leg, search, world, walker, ends[j]);
        if (!(walker.position == ends[j]) && (leg.last < 1 || !(leg.cells[leg.last] == ends[j]))) {
            ends[j] = starts[j];
            stayPath(paths[j], starts[j]);
            continue;
        }
        joinPath(paths[j], approaches[q], leg);
    }
    freePath(leg);
    freePath(route);
}

// The units of unit k's region that are not placed yet (k first), and the cells they are to take:
// from the world's regions when they can be had, else from a search of k's region (the moves go both
// ways, so every later unit that search lists shares it). `misses` says whether the target has no
// route from that region.
std::vector<size_t> regionMembers(PathSearch& search, PathRegions* regions, const World& world,
                                  const std::vector<Cell>& starts, const std::vector<uint8_t>& placed, size_t k,
                                  const Cell& target, const std::vector<uint64_t>& taken, std::vector<Cell>& cells,
                                  bool& misses) {
    std::vector<size_t> members{k};
    const int32_t first = regions ? regionEntry(*regions, starts[k]) : -1;
    if (first >= 0) {
        const int32_t region = regions->entryRegion[first];
        for (size_t j = k + 1; j < starts.size(); ++j) {
            const int32_t e = placed[j] ? -1 : regionEntry(*regions, starts[j]);
            if (e >= 0 && regions->entryRegion[e] == region) members.push_back(j);
        }
        cells = nearestRegionCells(*regions, region, target, members.size(), taken);
        const int32_t to = regionEntry(*regions, target);
        misses = to < 0 || regions->entryRegion[to] != region;
        return members;
    }
    std::vector<int32_t> noGoals;
    const int32_t count = searchFromSeeds(search, world, {starts[k]}, {}, noGoals);
    for (size_t j = k + 1; j < starts.size(); ++j)
        if (!placed[j] && count > 0 && searchListed(search, starts[j])) members.push_back(j);
    cells = nearestFree(search, std::min(search.pathCellsExamined, count), target, members.size(), taken);
    misses = count > 0 && regionMissesTarget(search, world, starts[k], target, count);
    finishSearch(search, count);
    return members;
}

} // namespace

// Regions are met in the order of the units: the first unit not yet placed names its region, and every
// later unit of that region shares its cells.
void findGroupPaths(std::vector<CellPath>& paths, std::vector<Cell>& ends, PathSearch& search,
                    const World& world, const std::vector<Cell>& starts, const Cell& target,
                    const std::vector<Cell>& avoid, std::vector<uint8_t>* noRoute) {
    const size_t n = starts.size();
    for (CellPath& p : paths) freePath(p);
    paths.assign(n, CellPath{nullptr, -1});
    ends = starts;
    std::vector<uint8_t> ownNoRoute;
    std::vector<uint8_t>& missing = noRoute ? *noRoute : ownNoRoute;
    missing.assign(n, 0);
    if (n <= unitsSearchedOneByOne)
        return findPathsOneByOne(paths, ends, search, world, starts, target, avoid, missing);
    std::vector<uint64_t> taken;
    for (const Cell& c : avoid) take(taken, c);
    std::vector<uint8_t> placed(n, 0);
    PathRegions* regions = pathRegionsFor(search, world);
    for (size_t k = 0; k < n; ++k) {
        if (placed[k]) continue;
        std::vector<Cell> cells;
        bool misses = false;
        const std::vector<size_t> members =
            regionMembers(search, regions, world, starts, placed, k, target, taken, cells, misses);
        handOut(ends, cells, members, starts, target);
        for (size_t j : members) {
            placed[j] = 1;
            missing[j] = misses;
            take(taken, ends[j]);
        }
        walkToEnds(paths, ends, search, world, starts, members);
    }
    for (size_t k = 0; k < n; ++k)
        if (paths[k].last < 0) stayPath(paths[k], starts[k]);
}
