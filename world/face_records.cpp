// world/face_records.cpp — which faces of the view box show: masks per cell (16 cells at a time where
// SSE2 is there), records of the cells with any, and their water depth.
#include "world/face_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/mesh.h"
#include "sim/grid.h"

// ---------------------------------------------------------------------------------------------------
// Masks
// ---------------------------------------------------------------------------------------------------

// Whether a Fog cell lays its skin on the neighbour `next`: explored solid ground or water. Fog is drawn
// as one even shade over the ground it hangs above, never as the walls of its volume, which read as
// curtains where it meets the air the units see now; unexplored space (Border) is left to its own look.
static bool fogCovers(uint8_t next) { return (blockSolid[next] && next != Border) || next == Water; }

// The visible faces of one cell (0 for Air), `side` holding those of the box's sides: a face shows
// towards every neighbour of another code that is not solid, also outside the box. A Fog cell shows
// instead the faces it shares with the ground and water it covers (fogCovers), and none on the sides.
static uint8_t cellMask(const uint8_t* cell, ptrdiff_t sx, ptrdiff_t sz, int side) {
    const uint8_t code = *cell;
    if (code == Air) return 0;
    if (code == Fog) {
        auto covers = [](uint8_t next, int bit) { return fogCovers(next) ? bit : 0; };
        return (uint8_t)(covers(cell[-1], FaceMinusY) | covers(cell[1], FacePlusY) |
                         covers(cell[-sx], FaceMinusX) | covers(cell[sx], FacePlusX) |
                         covers(cell[-sz], FaceMinusZ) | covers(cell[sz], FacePlusZ));
    }
    auto shows = [code](uint8_t next, int bit) { return next != code && !blockSolid[next] ? bit : 0; };
    return (uint8_t)(side | shows(cell[-1], FaceMinusY) | shows(cell[1], FacePlusY) |
                     shows(cell[-sx], FaceMinusX) | shows(cell[sx], FacePlusX) |
                     shows(cell[-sz], FaceMinusZ) | shows(cell[sz], FacePlusZ));
}

#if defined(__SSE2__)
// 0xFF for the solid ones of 16 codes; `solid` holds the solidCount solid codes (at most 8) as byte
// vectors. Compares against each code stand in for the table lookup, which byte vectors cannot do.
static __m128i solid16(__m128i codes, const __m128i* solid, int solidCount) {
    __m128i any = _mm_setzero_si128();
    for (int s = 0; s < solidCount; ++s) any = _mm_or_si128(any, _mm_cmpeq_epi8(codes, solid[s]));
    return any;
}

// cellMask for the 16 cells from `cell` up a column; `solidFlags` points at the same cell in a grid of
// solid16 results laid out with the strides fx and fz.
static __m128i cellMasks16(const uint8_t* cell, ptrdiff_t sx, ptrdiff_t sz, const uint8_t* solidFlags,
                           ptrdiff_t fx, ptrdiff_t fz, __m128i side) {
    const __m128i code = _mm_loadu_si128((const __m128i*)cell);
    const ptrdiff_t offset[6] = {-sx, sx, -1, 1, -sz, sz}; // in bit order
    const ptrdiff_t flagOffset[6] = {-fx, fx, -1, 1, -fz, fz};
    __m128i mask = side, fogMask = _mm_setzero_si128();
    const __m128i border = _mm_set1_epi8((char)Border), water = _mm_set1_epi8((char)Water);
    for (int k = 0; k < 6; ++k) {
        const __m128i next = _mm_loadu_si128((const __m128i*)(cell + offset[k]));
        const __m128i nextSolid = _mm_loadu_si128((const __m128i*)(solidFlags + flagOffset[k]));
        const __m128i bit = _mm_set1_epi8((char)(1 << k));
        const __m128i hidden = _mm_or_si128(_mm_cmpeq_epi8(next, code), nextSolid);
        mask = _mm_or_si128(mask, _mm_andnot_si128(hidden, bit));
        const __m128i covered = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(next, border), nextSolid),
                                             _mm_cmpeq_epi8(next, water)); // fogCovers
        fogMask = _mm_or_si128(fogMask, _mm_and_si128(covered, bit));
    }
    const __m128i fog = _mm_cmpeq_epi8(code, _mm_set1_epi8((char)Fog));
    mask = _mm_or_si128(_mm_and_si128(fog, fogMask), _mm_andnot_si128(fog, mask));
    return _mm_andnot_si128(_mm_cmpeq_epi8(code, _mm_setzero_si128()), mask);
}

// The box's masks 16 cells at a time, for boxes at least 16 cells high whose world has at most 8
// solid codes; false (nothing written) otherwise, and when its flags' memory is not there. The solid flags of
// the box and its neighbour layer are worked out once, and each column's last block ends at the top layer,
// overlapping the one before.
static bool maskBoxVectors(const BlockGrid& knownGrid, const CellBox& box, int x0, int x1, uint8_t* masks,
                           AllocationFaults* faults) {
    __m128i solid[8];
    int solidCount = 0;
    for (int code = 0; code < 256; ++code)
        if (blockSolid[code]) {
            if (solidCount == 8) return false;
            solid[solidCount++] = _mm_set1_epi8((char)code);
        }
    const int boxX = box.maxX - box.minX + 1, ny = box.maxY - box.minY + 1, nz = box.maxZ - box.minZ + 1;
    if (ny < 16) return false;
    const int nx = x1 - x0;

    // Flags of the slabs' x - 1 .. x + 1, z and y likewise; y runs fastest, and each column's blocks
    // again end at its top.
    const ptrdiff_t fz = ny + 2, fx = (nz + 2) * fz;
    uint8_t* flags = (uint8_t*)meshMalloc((size_t)(nx + 2) * fx, faults);
    if (!flags) return false; // the one-by-one masks need no memory of their own
    for (int x = 0; x < nx + 2; ++x)
        for (int z = 0; z < nz + 2; ++z) {
            const uint8_t* column = knownGrid.cells + cellOffset(knownGrid, box.minX + x0 - 1 + x,
                                                                 box.minY - 1, box.minZ - 1 + z);
            uint8_t* out = flags + x * fx + z * fz;
            for (int y = 0; y < ny + 2; y += 16) {
                const int from = y + 16 <= ny + 2 ? y : ny + 2 - 16;
                const __m128i codes = _mm_loadu_si128((const __m128i*)(column + from));
                _mm_storeu_si128((__m128i*)(out + from), solid16(codes, solid, solidCount));
            }
        }

    const ptrdiff_t sx = knownGrid.strideX, sz = knownGrid.strideZ;
    alignas(16) uint8_t topLane[16] = {};
    topLane[15] = FacePlusY;
    const __m128i top = _mm_load_si128((const __m128i*)topLane);
    for (int x = 0; x < nx; ++x)
        for (int z = 0; z < nz; ++z) {
            const int side = (x0 + x == 0 ? FaceMinusX : 0) | (x0 + x == boxX - 1 ? FacePlusX : 0) |
                             (z == 0 ? FaceMinusZ : 0) | (z == nz - 1 ? FacePlusZ : 0);
            const __m128i sides = _mm_set1_epi8((char)side);
            const uint8_t* column =
                knownGrid.cells + cellOffset(knownGrid, box.minX + x0 + x, box.minY, box.minZ + z);
            const uint8_t* columnFlags = flags + (x + 1) * fx + (z + 1) * fz + 1;
            uint8_t* out = masks + ((ptrdiff_t)(x0 + x) * nz + z) * ny;
            for (int y = 0; y < ny; y += 16) {
                const int from = y + 16 <= ny ? y : ny - 16;
                const __m128i blockSides = from + 16 == ny ? _mm_or_si128(sides, top) : sides;
                _mm_storeu_si128((__m128i*)(out + from),
                                 cellMasks16(column + from, sx, sz, columnFlags + from, fx, fz, blockSides));
            }
        }
    std::free(flags);
    return true;
}
#endif

void maskBox(const BlockGrid& knownGrid, const CellBox& box, int x0, int x1, uint8_t* masks,
             AllocationFaults* faults) {
#if defined(__SSE2__)
    if (maskBoxVectors(knownGrid, box, x0, x1, masks, faults)) return;
#endif
    const ptrdiff_t sx = knownGrid.strideX, sz = knownGrid.strideZ;
    const int ny = box.maxY - box.minY + 1, nz = box.maxZ - box.minZ + 1;
    for (int x = box.minX + x0; x < box.minX + x1; ++x)
        for (int z = box.minZ; z <= box.maxZ; ++z) {
            const int side = (x == box.minX ? FaceMinusX : 0) | (x == box.maxX ? FacePlusX : 0) |
                             (z == box.minZ ? FaceMinusZ : 0) | (z == box.maxZ ? FacePlusZ : 0);
            const uint8_t* column = knownGrid.cells + cellOffset(knownGrid, x, box.minY, z);
            uint8_t* out = masks + ((ptrdiff_t)(x - box.minX) * nz + (z - box.minZ)) * ny;
            for (int y = 0; y < ny; ++y)
                out[y] = cellMask(column + y, sx, sz, side | (y == ny - 1 ? FacePlusY : 0));
        }
}

// ---------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------

// Bits set in each face mask, where the baseline x86-64 set has no count instruction.
static const int8_t* maskFaceCounts() {
    static int8_t counts[64];
    for (int mask = 1; mask < 64; ++mask) counts[mask] = (int8_t)(counts[mask >> 1] + (mask & 1));
    return counts;
}

// Bit y set for each of the n (at most 64) masks of a column that is not 0.
static uint64_t columnShows(const uint8_t* column, int n) {
    uint64_t shown = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        // Blocks of 16, the last one ending at the top and overlapping the one before.
        const __m128i zero = _mm_setzero_si128();
        for (int y = 0; y < n; y += 16) {
            const int from = y + 16 <= n ? y : n - 16;
            const __m128i masks = _mm_loadu_si128((const __m128i*)(column + from));
            const unsigned empty = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(masks, zero));
            shown |= (uint64_t)(~empty & 0xFFFFu) << from;
        }
        return shown;
    }
#endif
    for (int y = 0; y < n; ++y) shown |= (uint64_t)(column[y] != 0) << y;
    return shown;
}

void scanSlabs(const BlockGrid& knownGrid, const CellBox& box, const uint8_t* masks, ScanPart& part) {
    static const int8_t* const faceCounts = maskFaceCounts();
    const int ny = box.maxY - box.minY + 1, nz = box.maxZ - box.minZ + 1;
    FaceRecord* records = part.records;
    int32_t count = 0;
    int64_t faceTotal = 0, fogFaces = 0, opaqueFaces = 0;
    part.outOfMemory = false;
    auto keep = [&](int x, int y, int z, uint8_t mask, const uint8_t* cell) {
        if ((size_t)count == part.room) {
            const size_t room = std::max((size_t)4096, 2 * part.room);
            FaceRecord* grown = (FaceRecord*)meshRealloc(records, room * sizeof(FaceRecord), part.faults);
            if (!grown) return false;
            part.records = records = grown;
            part.room = room;
        }
        FaceRecord& record = records[count++];
        record.cellX = x;
        record.cellY = y;
        record.cellZ = z;
        record.waterDepth = 0;
        record.code = *cell;
        record.faceMask = mask;
        record.faceCount = faceCounts[mask];
        faceTotal += record.faceCount;
        fogFaces += record.code == Fog ? record.faceCount : 0;
        opaqueFaces += record.code != Fog && record.code != Water ? record.faceCount : 0;
        return true;
    };
    // Which cells of a row show a face, as bits, and then a loop over the set bits only, in place of a
    // hard-to-predict branch per cell. Boxes up to 64 cells high and deep (the view box among them) get
    // a slab's rows from its columns, whose masks lie contiguous; others go 64 cells of a row at a time.
    const bool byColumns = ny <= 64 && nz <= 64;
    uint64_t rows[64];
    for (int x = part.x0; x < part.x1; ++x) {
        const uint8_t* slab = masks + (ptrdiff_t)x * nz * ny;
        if (byColumns) {
            std::memset(rows, 0, sizeof rows);
            for (int z = 0; z < nz; ++z) {
                for (uint64_t shown = columnShows(slab + (ptrdiff_t)z * ny, ny); shown; shown &= shown - 1)
                    rows[__builtin_ctzll(shown)] |= (uint64_t)1 << z;
            }
        }
        for (int y = 0; y < ny; ++y) {
            const uint8_t* row = slab + y; // z steps by ny
            const uint8_t* cells =
                knownGrid.cells + cellOffset(knownGrid, x + box.minX, y + box.minY, box.minZ);
            for (int from = 0; from < nz; from += 64) {
                uint64_t shown = 0;
                if (byColumns) {
                    shown = rows[y];
                } else {
                    const int n = nz - from < 64 ? nz - from : 64;
                    for (int z = 0; z < n; ++z)
                        shown |= (uint64_t)(row[(ptrdiff_t)(from + z) * ny] != 0) << z;
                }
                for (; shown; shown &= shown - 1) {
                    const int z = from + __builtin_ctzll(shown);
                    if (!keep(x, y, z, row[(ptrdiff_t)z * ny], cells + (ptrdiff_t)z * knownGrid.strideZ)) {
                        part.outOfMemory = true;
                        part.count = 0;
                        return;
                    }
                }
            }
        }
    }
    part.records = records;
    part.count = count;
    part.faceTotal = faceTotal;
    part.fogFaces = fogFaces;
    part.opaqueFaces = opaqueFaces;
}

int64_t recordSlots(int64_t count) {
    int64_t slots = firstRecordSlots;
    while (count >= slots) slots = 2 * (slots - 1) + 1;
    return slots;
}

int32_t partitionToBack(FaceRecord* records, int32_t last, int32_t j, uint8_t c) {
    int32_t i = 0;
    for (;;) {
        while (i <= last && records[i].code != c) ++i;
        while (j >= 0 && records[j].code == c) --j;
        if (i > j) return j;
        std::swap(records[i], records[j]);
    }
}

void measureWaterDepth(const BlockGrid& knownGrid, const CellBox& box, ScanPart& part, bool hideFog) {
    part.deepest = 0;
    for (int32_t i = 0; i < part.count; ++i) {
        FaceRecord& record = part.records[i];
        if (hideFog && record.code == Fog) continue;
        const uint8_t* cell =
            knownGrid.cells + cellOffset(knownGrid, record.cellX + box.minX, record.cellY + box.minY + 1,
                                         record.cellZ + box.minZ);
        // Bounded by the grid's top ring (y = height + 1), which a test world may fill with water.
        int16_t depth = 0;
        for (int y = record.cellY + box.minY + 1; y < knownGrid.strideZ && *cell == Water; ++y, ++cell)
            ++depth;
        record.waterDepth = depth;
        if (depth > part.deepest) part.deepest = depth;
    }
}
