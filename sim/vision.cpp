// sim/vision.cpp — the sight tree and the vision walks.
#include "sim/vision.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

namespace {

// Mark is the first half of a full move: the add's walk and its writes to the known world, without the
// counts, recording each seen cell in a SeenSet instead.
enum class WalkKind { Add, Remove, Mark };

struct Walk {
    const uint8_t* world;
    uint8_t* known;
    uint8_t* visit;
    int64_t reachSquared; // the largest squared distance a cell may have and still be expanded
    uint64_t* seen;       // Mark only: the SeenSet's columns
};

constexpr int seenSide = 2 * sightLinkedReach + 1;          // columns per axis, bits per column
constexpr uint64_t seenColumnMask = (1ull << seenSide) - 1; // bits 0..60

// The word of column (x, z), each -30..30, in SeenSet::columns.
inline int seenIndex(int64_t x, int64_t z) {
    return (int)((x + sightLinkedReach) * seenSide + z + sightLinkedReach);
}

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
        for (std::vector<SightWalkNode>* order : {&tree.walkOrder, &tree.cutOrder})
            for (SightWalkNode& n : *order)
                n.gridOffset = (int32_t)(n.dx * grid.strideX + n.dz * grid.strideZ + n.dy);
    return tree.gridOffsetsFit;
}

// Appends node i of the walk order and the part of its subtree that a walk of reach reachSquared can
// reach, in the same order: a node beyond the reach is kept (it is seen) without its subtree.
void appendCut(const std::vector<SightWalkNode>& order, int32_t i, int64_t reachSquared,
               std::vector<SightWalkNode>& cut) {
    const size_t at = cut.size();
    cut.push_back(order[i]);
    if (order[i].distanceSquared <= reachSquared)
        for (int32_t j = i + 1; j < order[i].subtreeEnd; j = order[j].subtreeEnd)
            appendCut(order, j, reachSquared, cut);
    cut[at].subtreeEnd = (int32_t)cut.size();
}

// The largest offset component a cell seen within reachSquared can have: a cell is seen when its parent
// is expanded, and the parent's components are at most floor(sqrt(reachSquared)).
int32_t seenSpanOf(int64_t reachSquared) {
    int32_t span = 0;
    while (span < sightLinkedReach && (int64_t)span * span <= reachSquared) ++span;
    return span;
}

// The first entry of column (x, z), each within the cut's span, in cutIndexOf.
inline size_t cutColumnOf(const SightTree& tree, int x, int z) {
    return ((size_t)(x + tree.cutSpan) * (2 * tree.cutSpan + 1) + (size_t)(z + tree.cutSpan)) * seenSide;
}

// The root's walk order for reach reachSquared: the cut one, made when the reach differs from the cached
// one, or the whole one for a reach that expands every node or when memory cannot be had.
const std::vector<SightWalkNode>& rootOrderFor(SightTree& tree, int64_t reachSquared) {
    if (reachSquared >= 3 * sightLinkedReach * sightLinkedReach) return tree.walkOrder;
    if (!tree.cutOrder.empty() && tree.cutReachSquared == reachSquared) return tree.cutOrder;
    tree.cutOrder.clear();
    tree.cutIndexOf.clear();
    tree.cutExpandable.clear();
    tree.moveRootMarks.clear();
    try {
        appendCut(tree.walkOrder, sightRoot, reachSquared, tree.cutOrder);
    } catch (const std::bad_alloc&) {
        tree.cutOrder = std::vector<SightWalkNode>();
        return tree.walkOrder;
    }
    tree.cutReachSquared = reachSquared;
    try {
        tree.cutSpan = seenSpanOf(reachSquared);
        const size_t side = 2 * tree.cutSpan + 1;
        if (tree.cutOrder.size() < UINT16_MAX) tree.cutIndexOf.assign(side * side * seenSide, UINT16_MAX);
        tree.cutExpandable.assign(seenColumnCount, 0);
        for (int32_t i = 0; i < (int32_t)tree.cutOrder.size() && !tree.cutIndexOf.empty(); ++i) {
            const SightWalkNode& n = tree.cutOrder[i];
            tree.cutIndexOf[cutColumnOf(tree, n.dx, n.dz) + n.dy + sightLinkedReach] = (uint16_t)i;
            if (n.subtreeEnd > i + 1)
                tree.cutExpandable[seenIndex(n.dx, n.dz)] |= 1ull << (n.dy + sightLinkedReach);
        }
        tree.moveRootMarks.assign((tree.cutOrder.size() + 63) / 64, 0);
    } catch (const std::bad_alloc&) {
        tree.cutIndexOf = std::vector<uint16_t>(); // moves walk in full
        tree.cutExpandable = std::vector<uint64_t>();
        tree.moveRootMarks = std::vector<uint64_t>();
    }
    return tree.cutOrder;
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
    } else if (Kind == WalkKind::Remove) {
        code = w.known[cell] ^ unseen;
        const uint8_t count = --w.visit[cell];
        sums[1] += count == 255 ? 255 * weight : 0 - weight;
        if (count == 0 && code == Air) {
            sums[0] += (uint64_t)((int64_t)(Fog ^ unseen) - w.known[cell]) * weight;
            w.known[cell] = Fog ^ unseen;
        }
        if (truth == Border) return false;
    } else {
        code = truth;
        const uint8_t stored = code ^ unseen;
        if (w.known[cell] != stored) {
            sums[0] += (uint64_t)((int64_t)stored - w.known[cell]) * weight;
            w.known[cell] = stored;
        }
    }
    return !isSolid(code) && distanceSquared <= w.reachSquared;
}

// Walks the subtree of walk node `first` laid over the world with that node at `cell`, adding its changes
// to the sums (known, viewers). They are summed in locals: a byte store may alias any memory, so sums
// kept in the world would be reloaded and stored at every cell.
template <WalkKind Kind, bool Cached>
void walkFrom(const std::vector<SightWalkNode>& order, const BlockGrid& grid, const Walk& w, int32_t first,
              ptrdiff_t cell, uint64_t (&totals)[2]) {
    uint64_t sums[2] = {0, 0};
    const SightWalkNode* nodes = order.data();
    const ptrdiff_t strideX = grid.strideX, strideZ = grid.strideZ;
    auto offsetOf = [&](const SightWalkNode& n) {
        return Cached ? (ptrdiff_t)n.gridOffset : n.dx * strideX + n.dz * strideZ + n.dy;
    };
    const ptrdiff_t base = cell - offsetOf(nodes[first]);
    for (int32_t i = first, end = nodes[first].subtreeEnd; i < end;) {
        const SightWalkNode& n = nodes[i];
        bool expand = visitCell<Kind>(w, n.distanceSquared, base + offsetOf(n), sums);
        if (Kind == WalkKind::Mark) w.seen[seenIndex(n.dx, n.dz)] |= 1ull << (n.dy + sightLinkedReach);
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

bool gridsFit(const World& world) {
    return gridFitsWorld(world, world.worldGrid) && gridFitsWorld(world, world.knownGrid) &&
           gridFitsWorld(world, world.visitGrid);
}

template <WalkKind Kind>
void walk(World& world, SightTree& tree, int32_t node, const Cell& position, float radius,
          uint64_t* seen = nullptr) {
    if (node < 0 || (size_t)node >= tree.walkOrder.size() || !gridsFit(world) || !cellInGrid(world, position))
        return;
    const bool cached = refreshGridOffsets(tree, world.worldGrid);
    Walk w = {world.worldGrid.cells, world.knownGrid.cells, world.visitGrid.cells, reachSquaredOf(radius),
              seen};
    const std::vector<SightWalkNode>* order = &tree.walkOrder;
    if (node == sightRoot) {
        order = &rootOrderFor(tree, w.reachSquared);
        // The cut leaves no subtree under a node beyond the reach, so its comparison could only make
        // the walk guess a branch that leads to the next node either way.
        if (order == &tree.cutOrder) w.reachSquared = INT64_MAX;
    }
    ptrdiff_t cell = cellOffset(world.worldGrid, position.x, position.y, position.z);
    uint64_t sums[2] = {world.knownSum, world.viewerSum};
    if (cached)
        walkFrom<Kind, true>(*order, world.worldGrid, w, node, cell, sums);
    else
        walkFrom<Kind, false>(*order, world.worldGrid, w, node, cell, sums);
    world.knownSum = sums[0];
    world.viewerSum = sums[1];
}

// Column (x, z) of the set, its bits moved down by dy: bit b of the result is bit b + dy of the column.
// Zero for a column outside the set's span, and for bits moved in from outside the column.
uint64_t shiftedColumn(const SeenSet& set, int64_t x, int64_t z, int64_t dy) {
    if (x < -set.span || x > set.span || z < -set.span || z > set.span || dy <= -64 || dy >= 64) return 0;
    const uint64_t c = set.columns[seenIndex(x, z)];
    return dy >= 0 ? c >> dy : (c << -dy) & seenColumnMask;
}

// Visits, as walk kind Kind, the cells of `set` (seen from its eye) that `other` does not hold; `other`'s
// eye lies at `shift` from `set`'s. A visit's own writes are the walks' (its distance bound plays no
// part: nothing expands from here).
template <WalkKind Kind>
void visitDifference(const World& world, const Walk& w, const SeenSet& set, const SeenSet& other,
                     const int64_t (&shift)[3], uint64_t (&sums)[2]) {
    const BlockGrid& grid = world.worldGrid;
    const ptrdiff_t eye = cellOffset(grid, set.eye.x, set.eye.y, set.eye.z);
    for (int x = -set.span; x <= set.span; ++x)
        for (int z = -set.span; z <= set.span; ++z) {
            uint64_t only = set.columns[seenIndex(x, z)];
            if (!only) continue;
            only &= ~shiftedColumn(other, x - shift[0], z - shift[2], -shift[1]);
            const ptrdiff_t column = eye + x * grid.strideX + z * grid.strideZ - sightLinkedReach;
            for (; only; only &= only - 1) visitCell<Kind>(w, 0, column + __builtin_ctzll(only), sums);
        }
}

// One viewer less (Remove) or more (Add) on the cells of a grid column at `column` given by the bits of
// `cells`, as visitCell's walk kinds write them. The sums' cell weights are (offset + 1) times one
// constant, so the visits add up the offsets' factors alone (`weights`: known, viewers) and the caller
// multiplies once: the same sums, mod 2^64. A remove reads the known world only where its count falls
// to zero, the one place where it may write fog.
template <WalkKind Kind>
inline void countColumn(const Walk& w, ptrdiff_t column, uint64_t cells, uint64_t (&weights)[2]) {
    for (; cells; cells &= cells - 1) {
        const ptrdiff_t cell = column + __builtin_ctzll(cells);
        const uint64_t factor = (uint64_t)cell + 1;
        if (Kind == WalkKind::Add) {
            const uint8_t truth = w.world[cell];
            const uint8_t stored = truth ^ (truth == Border ? (uint8_t)Air : (uint8_t)Border);
            weights[0] += (uint64_t)((int64_t)stored - w.known[cell]) * factor;
            w.known[cell] = stored;
            weights[1] += ++w.visit[cell] == 0 ? 0 - 255 * factor : factor;
        } else {
            const uint8_t count = --w.visit[cell];
            weights[1] += count == 255 ? 255 * factor : 0 - factor;
            if (count != 0) continue;
            const uint8_t truth = w.world[cell];
            const uint8_t unseen = truth == Border ? (uint8_t)Air : (uint8_t)Border;
            if ((w.known[cell] ^ unseen) != Air) continue;
            weights[0] += (uint64_t)((int64_t)(Fog ^ unseen) - w.known[cell]) * factor;
            w.known[cell] = Fog ^ unseen;
        }
    }
}

// The counts of a move whose new set is in `next` and whose old one, in `seen`, is valid for the same
// reach: one viewer less on the cells only the old eye saw, one more on those only the new eye sees.
// The add visits write the known world of the cells only the new eye sees; those both sets hold are
// already the truth there (a full move's mark walk wrote them; see refreshStale for the other move).
//
// Eyes close enough that both sets fit the frame of offsets -30..30 around the new eye are compared in
// one pass over that frame's columns, the old set's shifted into it; each row of the frame reads the
// z ranges of the two sets once.
// One row of countNearDifference over the frame's columns z0..z1, in which the new set has a word
// (Now) or not, and so has the old set (Before): fixed for the run, so the loop tests neither.
template <bool Now, bool Before>
void countRowRun(const Walk& w, const uint64_t* nowRow, const uint64_t* oldRow, int sy, ptrdiff_t row,
                 ptrdiff_t strideZ, int z0, int z1, uint64_t (&weights)[2]) {
    for (int z = z0; z <= z1; ++z) {
        const uint64_t now = Now ? nowRow[z] : 0;
        uint64_t before = Before ? oldRow[z] : 0;
        before = sy >= 0 ? before << sy : before >> -sy;
        if (now == before) continue;
        const ptrdiff_t column = row + z * strideZ;
        countColumn<WalkKind::Remove>(w, column, before & ~now, weights);
        countColumn<WalkKind::Add>(w, column, now & ~before, weights);
    }
}

void countNearDifference(World& world, const SeenSet& seen, const SeenSet& next) {
    const Walk w = {world.worldGrid.cells, world.knownGrid.cells, world.visitGrid.cells, 0, nullptr};
    const int sx = seen.eye.x - next.eye.x, sy = seen.eye.y - next.eye.y, sz = seen.eye.z - next.eye.z;
    const BlockGrid& grid = world.worldGrid;
    const ptrdiff_t eye = cellOffset(grid, next.eye.x, next.eye.y, next.eye.z) - sightLinkedReach;
    const int zLo = std::min(-next.span, sz - seen.span), zHi = std::max(next.span, sz + seen.span);
    uint64_t weights[2] = {0, 0};
    for (int x = std::min(-next.span, sx - seen.span); x <= std::max(next.span, sx + seen.span); ++x) {
        const bool newX = std::abs(x) <= next.span, oldX = std::abs(x - sx) <= seen.span;
        const uint64_t* nowRow = newX ? &next.columns[seenIndex(x, 0)] : nullptr;
        const uint64_t* oldRow = oldX ? &seen.columns[seenIndex(x - sx, -sz)] : nullptr;
        const ptrdiff_t row = eye + x * grid.strideX;
        // The row in runs between the ends of the two sets' z ranges (an empty range ends nowhere).
        const int ends[4] = {-next.span - 1, next.span, sz - seen.span - 1, sz + seen.span};
        for (int z = zLo; z <= zHi;) {
            int end = zHi;
            for (int e : ends)
                if (e >= z) end = std::min(end, e);
            const bool inNow = newX && z >= -next.span && z <= next.span;
            const bool inOld = oldX && z >= sz - seen.span && z <= sz + seen.span;
            if (inNow && inOld)
                countRowRun<true, true>(w, nowRow, oldRow, sy, row, grid.strideZ, z, end, weights);
            else if (inNow)
                countRowRun<true, false>(w, nowRow, oldRow, sy, row, grid.strideZ, z, end, weights);
            else if (inOld)
                countRowRun<false, true>(w, nowRow, oldRow, sy, row, grid.strideZ, z, end, weights);
            z = end + 1;
        }
    }
    world.knownSum += weights[0] * cellWeight(0);
    world.viewerSum += weights[1] * cellWeight(0);
}

void countDifference(World& world, const SeenSet& seen, const SeenSet& next) {
    const int reach = std::max({std::abs(next.eye.x - seen.eye.x), std::abs(next.eye.y - seen.eye.y),
                                std::abs(next.eye.z - seen.eye.z)});
    if (reach <= sightLinkedReach - std::max(seen.span, next.span))
        return countNearDifference(world, seen, next);
    const Walk w = {world.worldGrid.cells, world.knownGrid.cells, world.visitGrid.cells, 0, nullptr};
    const int64_t shift[3] = {(int64_t)next.eye.x - seen.eye.x, (int64_t)next.eye.y - seen.eye.y,
                              (int64_t)next.eye.z - seen.eye.z};
    const int64_t back[3] = {-shift[0], -shift[1], -shift[2]};
    uint64_t sums[2] = {0, 0};
    visitDifference<WalkKind::Remove>(world, w, seen, next, shift, sums);
    visitDifference<WalkKind::Add>(world, w, next, seen, back, sums);
    world.knownSum += sums[0];
    world.viewerSum += sums[1];
}

// The known world's stored byte for a cell whose true code is `truth` (see knownAt): the true world is
// Border on its ring and nowhere else, so the code alone tells which unseen code applies.
inline uint8_t storedSeen(uint8_t truth) {
    return truth ^ (truth == Border ? (uint8_t)Air : (uint8_t)Border);
}

// What n (at most 64) cells of a grid column of the old eye's set hold against the new eye's: bit k of
// `differs` for a true code at fromAt + k that differs from the one at toAt + k, only for bits lo..hi - 1
// (where the new eye's cells lie in their column); bit k of `stale` for a known code that is not the
// truth. Without hasTo the new eye's column lies outside the grid, and nothing differs. Only the bits
// in `wanted` are sure to be right: runs of 16 cells without one are not read.
struct ColumnChange {
    uint64_t differs, stale;
};

// columnChange cell by cell, reading only the cells of `wanted`.
inline ColumnChange columnChangeByCell(const uint8_t* truth, const uint8_t* known, ptrdiff_t fromAt,
                                       ptrdiff_t toAt, int n, uint64_t inColumn, uint64_t wanted) {
    ColumnChange c = {0, 0};
    for (int k = 0; k < n; ++k) {
        if (!(wanted >> k & 1)) continue;
        const uint8_t t = truth[fromAt + k];
        if (known[fromAt + k] != storedSeen(t)) c.stale |= 1ull << k;
        if ((inColumn >> k & 1) && truth[toAt + k] != t) c.differs |= 1ull << k;
    }
    return c;
}

// columnChange for columns whose 64 bytes from fromAt and, with hasTo, from toAt lie within the grid.
inline ColumnChange columnChangeInGrid(const uint8_t* truth, const uint8_t* known, ptrdiff_t fromAt,
                                       ptrdiff_t toAt, int n, uint64_t inColumn, uint64_t wanted) {
#if defined(__SSE2__)
    ColumnChange c = {0, 0};
    const __m128i border = _mm_set1_epi8((char)Border);
    for (int k = 0; 16 * k < n; ++k) {
        if (!(wanted >> (16 * k) & 0xffff)) continue;
        const __m128i t = _mm_loadu_si128((const __m128i*)(truth + fromAt + 16 * k));
        const __m128i stored = _mm_xor_si128(t, _mm_andnot_si128(_mm_cmpeq_epi8(t, border), border));
        const __m128i kn = _mm_loadu_si128((const __m128i*)(known + fromAt + 16 * k));
        c.stale |= (uint64_t)(uint16_t)~_mm_movemask_epi8(_mm_cmpeq_epi8(stored, kn)) << (16 * k);
        if (!inColumn) continue;
        const __m128i m = _mm_loadu_si128((const __m128i*)(truth + toAt + 16 * k));
        c.differs |= (uint64_t)(uint16_t)~_mm_movemask_epi8(_mm_cmpeq_epi8(t, m)) << (16 * k);
    }
    const uint64_t rowMask = n == 64 ? ~0ull : (1ull << n) - 1;
    return {c.differs & inColumn, c.stale & rowMask};
#else
    return columnChangeByCell(truth, known, fromAt, toAt, n, inColumn, wanted);
#endif
}

// The rows lo..hi - 1 of a column window of n rows, as bits: where the new eye's cells lie in their column.
inline uint64_t rowsMask(int n, int lo, int hi) {
    const uint64_t rowMask = n == 64 ? ~0ull : (1ull << n) - 1;
    return hi <= lo ? 0 : (rowMask >> (n - (hi - lo))) << lo;
}

ColumnChange columnChange(const World& world, ptrdiff_t fromAt, bool hasTo, ptrdiff_t toAt, int n, int lo,
                          int hi, uint64_t wanted) {
    const uint8_t* truth = world.worldGrid.cells;
    const uint8_t* known = world.knownGrid.cells;
    const uint64_t inColumn = hasTo ? rowsMask(n, lo, hi) : 0;
    const ptrdiff_t bytes = (ptrdiff_t)world.worldGrid.byteCount;
    if (fromAt + 64 <= bytes && (!inColumn || (toAt >= 0 && toAt + 64 <= bytes)))
        return columnChangeInGrid(truth, known, fromAt, toAt, n, inColumn, wanted);
    return columnChangeByCell(truth, known, fromAt, toAt, n, inColumn, wanted);
}

// Bits of a column window (bit k for the cell `shift` - 30 above the eye) as bits of a set's column.
inline uint64_t windowToSet(uint64_t bits, int shift) {
    return shift >= 64 ? 0 : (bits << shift) & seenColumnMask;
}

// Finds what a move of the eye of `seen` to `to` must walk again: the cut nodes the old eye saw and
// expanded or would have, whose cell is open for one eye and solid for the other, sorted in walk order
// (tree.moveRoots); and the cells of the old set whose known code is not the truth (tree.moveStale, by
// cutIndexOf's index). False when the eye's own cell changes, the whole walk then.
// The per-move figures of findMoveRoots: the window of 64 cells of each column that it reads.
struct RootScan {
    int n;             // rows of each window
    int toSet;         // a window's bit k is bit k + toSet of the set's column
    uint64_t inColumn; // the window's rows where the new eye's cells lie in their column
    int lo, hi;        // those rows as a range
};

// Words of a summary of the marks: a bit for each word of marks that has one, for every index below
// 65535 (the most cutIndexOf holds), so that a move reads only the words it marked.
constexpr int markSummaryWords = 16;

// Takes one column's change into the tree's lists: the stale cells of `old` into moveStale, and the
// cut node of each expandable cell of `old` whose openness differs into the marks (cleared first
// when it is the eye's own: then false). indexOf is cutIndexOf's part for the column.
inline bool takeColumn(const World& world, SightTree& tree, const RootScan& scan, int x, int z, uint64_t old,
                       const ColumnChange& c, ptrdiff_t fromAt, ptrdiff_t toAt, const uint16_t* indexOf,
                       uint64_t (&markedWords)[markSummaryWords]) {
    const uint8_t* cells = world.worldGrid.cells;
    const size_t column = (size_t)seenIndex(x, z) * seenSide;
    for (uint64_t st = windowToSet(c.stale, scan.toSet) & old; st; st &= st - 1)
        tree.moveStale.push_back((int32_t)(column + __builtin_ctzll(st)));
    uint64_t roots = windowToSet(c.differs, scan.toSet) & old & tree.cutExpandable[seenIndex(x, z)];
    if (!roots) return true;
    uint64_t* marks = tree.moveRootMarks.data();
    for (; roots; roots &= roots - 1) {
        const int bit = __builtin_ctzll(roots), k = bit - scan.toSet;
        if (isSolid(cells[fromAt + k]) == isSolid(cells[toAt + k])) continue;
        const int32_t index = indexOf[bit];
        if (index <= sightRoot || index == UINT16_MAX) {
            std::fill(tree.moveRootMarks.begin(), tree.moveRootMarks.end(), 0);
            return false;
        }
        marks[index / 64] |= 1ull << (index % 64);
        markedWords[index / 4096] |= 1ull << (index / 64 % 64);
    }
    return true;
}

// Whether every window of the old eye's columns within `span`, and of the new eye's at the same
// offsets, lies within the grid: then no column needs a check of its own.
bool scanFitsGrid(const World& world, const Cell& from, const Cell& to, int span, int y0, int shiftY) {
    const BlockGrid& grid = world.worldGrid;
    const ptrdiff_t bytes = (ptrdiff_t)grid.byteCount;
    for (const Cell* eye : {&from, &to}) {
        if (eye->x - span < 0 || eye->z - span < 0 || eye->x + span > world.sizeX + 1 ||
            eye->z + span > world.sizeZ + 1)
            return false;
        const int y = eye == &from ? y0 : y0 + shiftY;
        if (cellOffset(grid, eye->x - span, y, eye->z - span) < 0 ||
            cellOffset(grid, eye->x + span, y, eye->z + span) + 64 > bytes)
            return false;
    }
    return true;
}

bool findMoveRoots(const World& world, SightTree& tree, const SeenSet& seen, const Cell& to) {
    const BlockGrid& grid = world.worldGrid;
    const Cell& from = seen.eye;
    const int rows = world.height + 2, shiftY = to.y - from.y;
    // The 64 cells of each column from y0 hold every offset -30..30 of the old eye within the grid.
    const int y0 = std::max(0, from.y - sightLinkedReach), n = std::min(64, rows - y0);
    RootScan scan = {n, y0 - from.y + sightLinkedReach, 0, std::max(0, -y0 - shiftY),
                     std::min(n, rows - y0 - shiftY)};
    scan.inColumn = rowsMask(n, scan.lo, scan.hi);
    tree.moveRoots.clear();
    tree.moveStale.clear();
    const bool fits = scanFitsGrid(world, from, to, seen.span, y0, shiftY);
    uint64_t markedWords[markSummaryWords] = {};
    for (int x = -seen.span; x <= seen.span; ++x) {
        const uint64_t* columns = &seen.columns[seenIndex(x, 0)];
        const uint16_t* indexRow =
            tree.cutIndexOf.data() + cutColumnOf(tree, x, 0); // the set's span is the cut's
        ptrdiff_t fromAt = cellOffset(grid, from.x + x, y0, from.z - seen.span - 1);
        ptrdiff_t toAt = cellOffset(grid, to.x + x, y0 + shiftY, to.z - seen.span - 1);
        for (int z = -seen.span; z <= seen.span; ++z) {
            fromAt += grid.strideZ;
            toAt += grid.strideZ;
            const uint64_t old = columns[z];
            if (!old) continue;
            ColumnChange c;
            if (fits) {
                c = columnChangeInGrid(grid.cells, world.knownGrid.cells, fromAt, toAt, n, scan.inColumn,
                                       old >> scan.toSet);
            } else {
                const int nx = to.x + x, nz = to.z + z;
                const bool toIn =
                    (uint32_t)nx <= (uint32_t)world.sizeX + 1 && (uint32_t)nz <= (uint32_t)world.sizeZ + 1;
                c = columnChange(world, fromAt, toIn, toIn ? toAt : 0, n, scan.lo, scan.hi, old >> scan.toSet);
            }
            if (!takeColumn(world, tree, scan, x, z, old, c, fromAt, toAt, indexRow + z * seenSide,
                            markedWords))
                return false;
        }
    }
    // Into walk order through the marks, which are left zero again: a sort would cost more.
    for (int s = 0; s < markSummaryWords; ++s)
        for (uint64_t words = markedWords[s]; words; words &= words - 1) {
            const size_t k = (size_t)s * 64 + __builtin_ctzll(words);
            for (uint64_t& word = tree.moveRootMarks[k]; word; word &= word - 1)
                tree.moveRoots.push_back((int32_t)(k * 64 + __builtin_ctzll(word)));
        }
    return true;
}

// Walks the subtree below cut node `root` as the eye whose cell is at `base` sees it, and sets (Set) or
// clears the bit of every node it sees in `set`: the nodes that eye does not see are passed over.
template <bool Set>
void markSubtree(const SightWalkNode* nodes, int32_t root, const uint8_t* truth, ptrdiff_t base,
                 SeenSet& set) {
    for (int32_t i = root + 1, end = nodes[root].subtreeEnd; i < end;) {
        const SightWalkNode& n = nodes[i];
        uint64_t& word = set.columns[seenIndex(n.dx, n.dz)];
        const uint64_t bit = 1ull << (n.dy + sightLinkedReach);
        word = Set ? word | bit : word & ~bit;
        i = isSolid(truth[base + n.gridOffset]) ? n.subtreeEnd : i + 1;
    }
}

// Writes the truth into the known world for the stale cells of the old set that the new set holds too:
// what a remove and add leave there, since the add writes every cell it sees.
void refreshStale(World& world, const SightTree& tree, const SeenSet& seen, const SeenSet& next) {
    for (int32_t packed : tree.moveStale) {
        const int column = packed / seenSide, dy = packed % seenSide - sightLinkedReach;
        const int dx = column / seenSide - sightLinkedReach, dz = column % seenSide - sightLinkedReach;
        const Cell cell(seen.eye.x + dx, seen.eye.y + dy, seen.eye.z + dz);
        const Cell v(cell.x - next.eye.x, cell.y - next.eye.y, cell.z - next.eye.z);
        if (std::abs(v.x) > next.span || std::abs(v.z) > next.span || std::abs(v.y) > sightLinkedReach)
            continue;
        if (!(next.columns[seenIndex(v.x, v.z)] >> (v.y + sightLinkedReach) & 1)) continue;
        const ptrdiff_t at = cellOffset(world.knownGrid, cell.x, cell.y, cell.z);
        const uint8_t stored = storedSeen(world.worldGrid.cells[at]);
        world.knownSum += (uint64_t)((int64_t)stored - world.knownGrid.cells[at]) * cellWeight(at);
        world.knownGrid.cells[at] = stored;
    }
}

// Copies the rows of `from` within its span into `to`, with its eye and span.
void copySet(SeenSet& to, const SeenSet& from) {
    const size_t rowBytes = sizeof(uint64_t) * (size_t)(2 * from.span + 1);
    for (int x = -from.span; x <= from.span; ++x)
        std::memcpy(&to.columns[seenIndex(x, -from.span)], &from.columns[seenIndex(x, -from.span)], rowBytes);
    to.eye = from.eye;
    to.span = from.span;
}

// A move through what changes between the two eyes. Where both eyes' cells along a sight line are open
// alike (offset by offset from each eye), the line sees the same offsets from both; so the new set is
// the old one except in the subtrees of the nodes whose openness differs, and those are walked again.
// A node the old eye did not see lies under one it saw whose openness differs, or under one solid for
// both, so only seen nodes need comparing. Then the counts of the difference as in the full move, and
// the known world of the cells both sets hold. False, having changed nothing, where it does not apply.
bool moveThroughChanges(World& world, SightTree& tree, SeenSet& seen, SeenSet& scratch, const Cell& to,
                        int64_t reachSquared) {
    if (!cellInGrid(world, seen.eye) || !cellInGrid(world, to)) return false;
    if (!refreshGridOffsets(tree, world.worldGrid) || &rootOrderFor(tree, reachSquared) != &tree.cutOrder ||
        tree.cutIndexOf.empty())
        return false;
    if (!findMoveRoots(world, tree, seen, to)) return false;
    copySet(scratch, seen);
    scratch.eye = to;
    // Below a root that turns solid the new eye sees nothing, and the old eye's nodes are cleared; below
    // one that opens the old eye saw nothing, and the new eye's are set. Either way the roots below it
    // change nothing more.
    const uint8_t* truth = world.worldGrid.cells;
    const SightWalkNode* nodes = tree.cutOrder.data();
    const ptrdiff_t fromBase = cellOffset(world.worldGrid, seen.eye.x, seen.eye.y, seen.eye.z);
    const ptrdiff_t toBase = cellOffset(world.worldGrid, to.x, to.y, to.z);
    int32_t walkedTo = 0;
    for (int32_t root : tree.moveRoots) {
        if (root < walkedTo) continue; // inside a subtree walked already
        if (isSolid(truth[toBase + nodes[root].gridOffset]))
            markSubtree<false>(nodes, root, truth, fromBase, scratch);
        else
            markSubtree<true>(nodes, root, truth, toBase, scratch);
        walkedTo = nodes[root].subtreeEnd;
    }
    countDifference(world, seen, scratch);
    refreshStale(world, tree, seen, scratch);
    copySet(seen, scratch);
    return true;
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

// The old set is rebuilt by a full remove whenever it is not known to match (first move, other eye,
// other radius); the count pass then sees an empty old set and counts the whole new one in.
void visionMove(World& world, SightTree& tree, SeenSet& seen, SeenSet& scratch, const Cell& from,
                const Cell& to, float radius) {
    const int64_t reachSquared = reachSquaredOf(radius);
    if (tree.walkOrder.empty() || !gridsFit(world)) {
        seen.valid = 0; // the walks do nothing here; nor does the move
        return;
    }
    const bool matches = seen.valid && seen.eye == from && seen.reachSquared == reachSquared;
    if (matches && moveThroughChanges(world, tree, seen, scratch, to, reachSquared)) return;
    if (!matches) {
        visionRemove(world, tree, sightRoot, from, radius);
        std::memset(seen.columns, 0, sizeof seen.columns);
        seen.eye = from;
        seen.span = 0;
    }
    scratch.eye = to;
    scratch.span = seenSpanOf(reachSquared);
    const size_t rowBytes = sizeof(uint64_t) * (size_t)(2 * scratch.span + 1);
    for (int x = -scratch.span; x <= scratch.span; ++x)
        std::memset(&scratch.columns[seenIndex(x, -scratch.span)], 0, rowBytes);
    walk<WalkKind::Mark>(world, tree, sightRoot, to, radius, scratch.columns);
    countDifference(world, seen, scratch);
    for (int x = -scratch.span; x <= scratch.span; ++x)
        std::memcpy(&seen.columns[seenIndex(x, -scratch.span)], &scratch.columns[seenIndex(x, -scratch.span)],
                    rowBytes);
    seen.eye = to;
    seen.span = scratch.span;
    seen.reachSquared = reachSquared;
    seen.valid = -1;
}
