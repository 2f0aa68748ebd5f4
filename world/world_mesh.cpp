// world/world_mesh.cpp — visible-face extraction of the view box, corner smoothing and depth shading.
#include "world/world_mesh.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "world/grid.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

WorldMesh worldMesh = {{nullptr, -1, nullptr, -1}, nullptr, 0, 0, 0, -1, 0};
int32_t worldMeshThreads = 0;

// ---------------------------------------------------------------------------------------------------
// Face table
// ---------------------------------------------------------------------------------------------------

namespace {

struct FaceShape {
    int step[3];         // x, y, z of the neighbour across the face
    int corner[4][3];    // x, y, z offsets of vertices r..r+3 from the cell's min corner
    bool cornersForward; // true: r, r+1, r+2, r, r+2, r+3; false: r, r+2, r+1, r, r+3, r+2
};

// Indexed by bit number (faceMask bit 1 << k). Both windings make every triangle counter-clockwise
// seen from outside the cell.
const FaceShape faceShapes[6] = {
    {{-1, 0, 0}, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, false},
    {{1, 0, 0}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, true},
    {{0, -1, 0}, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, false},
    {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, true},
    {{0, 0, -1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false},
    {{0, 0, 1}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, true},
};

// The six lattice neighbours that smoothing averages over, in the order their positions are summed.
const int latticeSteps[6][3] = {{0, -1, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};

const int32_t firstRecordSlots = 20000;

struct CellBox {
    int minX, minY, minZ;
    int maxX, maxY, maxZ;
};

// Working arrays of one build. The lattice of vertex positions is shifted by (1, 1, 1), so that the
// smoothing neighbours one step outside the box are inside it too. Which vertex came first at a point
// matters to nothing: a smoothed position depends on the point alone, and so does its depth.
struct BuildScratch {
    uint8_t* points;            // per lattice point: carriesGeometry, and the depth bits
    ptrdiff_t strideX, strideZ; // lattice entries from x to x + 1 and from z to z + 1; y is contiguous
    int16_t deepest;            // largest record water depth of the build
};

const uint8_t carriesGeometry = 0x80; // a non-fog vertex lies at the point
const uint8_t depthBits = 0x07;       // the deepest record with a vertex there, at most 4

} // namespace

// Rounds a corner to a cell and clamps it to 1..n, the range in which all six neighbours of every
// cell are inside the grid. NaN clamps to 1.
static int boxCorner(float v, int n) {
    if (!(v >= 1.0f)) return 1;
    if (v > (float)n) return n;
    return roundToCell(v);
}

// The faces of a mask in emission order: for (int bit = firstFace(m); m; bit = nextFace(m)). Walking
// only the set bits keeps the loops free of a hard-to-predict branch per direction.
static inline int firstFace(unsigned mask) { return mask ? __builtin_ctz(mask) : 0; }
static inline int nextFace(unsigned& mask) {
    mask &= mask - 1;
    return firstFace(mask);
}

// ---------------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------------

void constructWorldMesh(WorldMesh& mesh) {
    constructMesh(mesh.mesh);
    mesh.faceRecords = nullptr;
    mesh.faceRecordCount = 0;
    mesh.faceRecordSlots = 0;
    mesh.opaqueFaceCount = 0;
    mesh.smoothTerrain = -1;
    mesh.hideFog = 0;
}

void destroyWorldMesh(WorldMesh& mesh) {
    std::free(mesh.faceRecords);
    mesh.faceRecords = nullptr;
    mesh.faceRecordCount = 0;
    mesh.faceRecordSlots = 0;
    mesh.opaqueFaceCount = 0;
    destroyMesh(mesh.mesh);
}

// ---------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------

// The visible faces of one cell (0 for Air), `side` holding those of the box's sides: a face shows
// towards every neighbour of another code that is not solid, also outside the box.
static uint8_t cellMask(const uint8_t* cell, ptrdiff_t sx, ptrdiff_t sz, int side) {
    const uint8_t code = *cell;
    if (code == Air) return 0;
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
    __m128i mask = side;
    for (int k = 0; k < 6; ++k) {
        const __m128i next = _mm_loadu_si128((const __m128i*)(cell + offset[k]));
        const __m128i nextSolid = _mm_loadu_si128((const __m128i*)(solidFlags + flagOffset[k]));
        const __m128i hidden = _mm_or_si128(_mm_cmpeq_epi8(next, code), nextSolid);
        mask = _mm_or_si128(mask, _mm_andnot_si128(hidden, _mm_set1_epi8((char)(1 << k))));
    }
    return _mm_andnot_si128(_mm_cmpeq_epi8(code, _mm_setzero_si128()), mask);
}

// The box's masks 16 cells at a time, for boxes at least 16 cells high whose world has at most 8
// solid codes; false (nothing written) otherwise. The solid flags of the box and its neighbour layer
// are worked out once, and each column's last block ends at the top layer, overlapping the one before.
static bool maskBoxVectors(const CellBox& box, int x0, int x1, uint8_t* masks) {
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
    uint8_t* flags = (uint8_t*)std::malloc((size_t)(nx + 2) * fx);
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

// The face masks of every cell of the box's slabs x0 .. x1 - 1 (counted from its min x), laid out like
// the grid: masks[((x - minX) * nz + (z - minZ)) * ny + (y - minY)]. The box's sides show faces, except
// its bottom layer, where only the cell below decides.
static void maskBox(const CellBox& box, int x0, int x1, uint8_t* masks) {
#if defined(__SSE2__)
    if (maskBoxVectors(box, x0, x1, masks)) return;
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

// One part of a build's front half: the box's slabs x0 .. x1 - 1 (counted from its min x), scanned,
// measured and marked on the lattice by one thread. The parts' records, joined in part order, are the
// records of the whole box in scan order.
struct ScanPart {
    int x0, x1;
    FaceRecord* records; // kept from build to build (see keptRoom), grown as the scan needs
    size_t room;         // records that fit in `records`
    int32_t count;
    int64_t faceTotal;
    int64_t fogFaces, opaqueFaces; // faces of Fog records, and of those neither Water nor Fog
    int16_t deepest;               // largest water depth among the records
    uint8_t* sidePlane;            // lattice plane x0 + 1 as this part's first slab marks it; null for part 0
};

// Keeps a record for every cell of the part's slabs with a visible face, in scan order: x outermost,
// z innermost.
static void scanSlabs(const CellBox& box, const uint8_t* masks, ScanPart& part) {
    static const int8_t* const faceCounts = maskFaceCounts();
    const int ny = box.maxY - box.minY + 1, nz = box.maxZ - box.minZ + 1;
    FaceRecord* records = part.records;
    int32_t count = 0;
    int64_t faceTotal = 0, fogFaces = 0, opaqueFaces = 0;
    auto keep = [&](int x, int y, int z, uint8_t mask, const uint8_t* cell) {
        if ((size_t)count == part.room) {
            part.room = std::max((size_t)4096, 2 * part.room);
            part.records = records = (FaceRecord*)std::realloc(records, part.room * sizeof(FaceRecord));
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
                    keep(x, y, z, row[(ptrdiff_t)z * ny], cells + (ptrdiff_t)z * knownGrid.strideZ);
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

// The record store's size once `count` records are kept in it: 20,000 slots at first, and whenever all
// are in use the last usable index doubles (19,999 -> 39,998 -> ...).
static int64_t recordSlots(int64_t count) {
    int64_t slots = firstRecordSlots;
    while (count >= slots) slots = 2 * (slots - 1) + 1;
    return slots;
}

// Moves every record of code c within 0..j to the back of that range by swapping from both ends; i
// may run on to `last`. The swaps do not keep relative order, and the order they leave is the drawing
// order. Returns the index of the last record that is not c (-1 if none).
static int32_t partitionToBack(FaceRecord* records, int32_t last, int32_t j, uint8_t c) {
    int32_t i = 0;
    for (;;) {
        while (i <= last && records[i].code != c) ++i;
        while (j >= 0 && records[j].code == c) --j;
        if (i > j) return j;
        std::swap(records[i], records[j]);
    }
}

// Fog records that hideFog drops keep depth 0: they are neither drawn nor marked.
static void measureWaterDepth(const CellBox& box, ScanPart& part, bool hideFog) {
    part.deepest = 0;
    for (int32_t i = 0; i < part.count; ++i) {
        FaceRecord& record = part.records[i];
        if (hideFog && record.code == Fog) continue;
        const uint8_t* cell =
            knownGrid.cells + cellOffset(knownGrid, record.cellX + box.minX, record.cellY + box.minY + 1,
                                         record.cellZ + box.minZ);
        // Bounded by the grid's top ring, which a test world may fill with water.
        int16_t depth = 0;
        for (int y = record.cellY + box.minY + 1; y <= worldHeight + 1 && *cell == Water; ++y, ++cell)
            ++depth;
        record.waterDepth = depth;
        if (depth > part.deepest) part.deepest = depth;
    }
}

// ---------------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------------

static ptrdiff_t latticeOffset(const BuildScratch& scratch, int x, int y, int z) {
    return x * scratch.strideX + z * scratch.strideZ + y;
}

static ptrdiff_t cellPoint(const BuildScratch& scratch, const FaceRecord& record) {
    return latticeOffset(scratch, record.cellX + 1, record.cellY + 1, record.cellZ + 1);
}

// Lattice offsets of the four corners of every face from its cell's min corner.
static void cornerOffsets(const BuildScratch& scratch, ptrdiff_t offsets[6][4]) {
    for (int bit = 0; bit < 6; ++bit)
        for (int c = 0; c < 4; ++c) {
            const int* o = faceShapes[bit].corner[c];
            offsets[bit][c] = latticeOffset(scratch, o[0], o[1], o[2]);
        }
}

// The normals of an unmoved face: the mesh normal operation on one unit face per direction. A face's
// normals depend only on its edges, and the edges of every unmoved face are the same whole numbers,
// so these are exactly what the operation gives any unmoved face.
struct UnmovedNormals {
    Vector3 normal[6][4]; // by face bit number and corner
};

static UnmovedNormals makeUnmovedNormals() {
    Mesh unit;
    constructMesh(unit);
    allocateMesh(unit, 24, 36);
    for (int bit = 0; bit < 6; ++bit) {
        const FaceShape& shape = faceShapes[bit];
        for (int c = 0; c < 4; ++c)
            unit.vertices[4 * bit + c].position =
                Vector3((float)shape.corner[c][0], (float)shape.corner[c][1], (float)shape.corner[c][2]);
        const uint32_t q = 4 * (uint32_t)bit;
        const bool forward = shape.cornersForward;
        const uint32_t face[6] = {q, forward ? q + 1 : q + 2, forward ? q + 2 : q + 1,
                                  q, forward ? q + 2 : q + 3, forward ? q + 3 : q + 2};
        for (int k = 0; k < 6; ++k) unit.indices[6 * bit + k] = face[k];
    }
    computeNormals(unit);
    UnmovedNormals normals;
    for (int bit = 0; bit < 6; ++bit)
        for (int c = 0; c < 4; ++c) normals.normal[bit][c] = unit.vertices[4 * bit + c].normal;
    destroyMesh(unit);
    return normals;
}

// The corners of a cell that the faces of a mask touch, as bits ox + 2 * oy + 4 * oz of the corner's
// offsets from the cell's min corner.
static const uint8_t* maskCorners() {
    static uint8_t corners[64];
    for (int mask = 0; mask < 64; ++mask)
        for (int bit = 0; bit < 6; ++bit)
            if (mask & (1 << bit))
                for (int c = 0; c < 4; ++c) {
                    const int* o = faceShapes[bit].corner[c];
                    corners[mask] |= (uint8_t)(1 << (o[0] + 2 * o[1] + 4 * o[2]));
                }
    return corners;
}

// One lattice point as marked by a record (`mark`) after those before it: the or of the
// carriesGeometry bits and the deeper of the two depths.
static inline uint8_t mergePoint(uint8_t point, uint8_t mark) {
    const uint8_t depth = (point & depthBits) > (mark & depthBits) ? point & depthBits : mark & depthBits;
    return (uint8_t)((point | mark) & carriesGeometry) | depth;
}

// Marks the lattice for smoothing and depth with a part's records: every point a non-fog vertex lies at
// carries geometry (fog pulls no terrain corner), and a point's depth is the deepest record with a
// vertex there. A record marks each of its corners once, however many of its faces meet there. Marks
// merge in any order to the same point; the plane the part shares with the part before it goes to its
// side plane, merged after both are done, so that no two threads write one point.
static void markLattice(const ScanPart& part, BuildScratch& scratch, bool hideFog) {
    static const uint8_t* const cornersOf = maskCorners();
    ptrdiff_t corner[8];
    for (int k = 0; k < 8; ++k) corner[k] = latticeOffset(scratch, k & 1, (k >> 1) & 1, (k >> 2) & 1);
    const unsigned plusXCorners = 0xAA; // the corners with an x offset of 1
    uint8_t* points = scratch.points;
    for (int32_t i = 0; i < part.count; ++i) {
        const FaceRecord& record = part.records[i];
        if (hideFog && record.code == Fog) continue;
        const uint8_t mark = (uint8_t)((record.code == Fog ? 0 : carriesGeometry) |
                                       (record.waterDepth < 4 ? record.waterDepth : 4));
        if (mark == 0) continue; // a fog record above no water leaves every point as it is
        uint8_t* cell = points + cellPoint(scratch, record);
        unsigned corners = cornersOf[record.faceMask];
        if (part.sidePlane && record.cellX == part.x0) {
            uint8_t* side =
                part.sidePlane + cellPoint(scratch, record) - (record.cellX + 1) * scratch.strideX;
            for (unsigned m = corners & ~plusXCorners, k = firstFace(m); m; k = nextFace(m))
                side[corner[k]] = mergePoint(side[corner[k]], mark);
            corners &= plusXCorners;
        }
        for (unsigned m = corners, k = firstFace(m); m; k = nextFace(m))
            cell[corner[k]] = mergePoint(cell[corner[k]], mark);
    }
}

// Where smoothing puts a corner, read off tables. On one axis a point p with c occupied neighbours
// whose steps along the axis add up to s (-1, 0 or 1) moves to (p + (c * p + s) / c) / 2, each
// operation rounded to float: moveTo holds those values per c, p and s, made by the same operations, in
// place of the divisions.
struct Smoothing {
    float* moveTo; // [c][p][s + 1]
    // By which of the six neighbours carry geometry (bit k for latticeSteps[k]): where in moveTo the
    // three axes' new places for p = 0 are (3 * p further on), and whether the point moves. It moves
    // exactly when some axis has a non-zero step sum: with s = 0 the mean is c * p / c = p, exactly,
    // so an entry with no step gives back p itself.
    struct Around {
        int offset[3]; // x, y, z
        int moves;     // 0 or 1
    } around[64];
    uint8_t* neighbours; // per lattice point: its Around index, 0 where the point carries no geometry
};

static void makeSmoothing(Smoothing& smoothing, const CellBox& box) {
    const int span = 2 + std::max(box.maxX - box.minX, std::max(box.maxY - box.minY, box.maxZ - box.minZ));
    smoothing.moveTo = (float*)std::malloc(sizeof(float) * 7 * span * 3);
    for (int c = 0; c <= 6; ++c)
        for (int p = 0; p < span; ++p)
            for (int s = -1; s <= 1; ++s) {
                float mean = c == 0 ? (float)p : (float)(c * p + s) / (float)c;
                smoothing.moveTo[(c * span + p) * 3 + s + 1] = ((float)p + mean) / 2.0f;
            }
    for (int occupied = 0; occupied < 64; ++occupied) {
        int count = 0, step[3] = {0, 0, 0};
        for (int k = 0; k < 6; ++k)
            if (occupied & (1 << k)) {
                ++count;
                for (int axis = 0; axis < 3; ++axis) step[axis] += latticeSteps[k][axis];
            }
        Smoothing::Around& a = smoothing.around[occupied];
        for (int axis = 0; axis < 3; ++axis) a.offset[axis] = count * span * 3 + step[axis] + 1;
        a.moves = step[0] != 0 || step[1] != 0 || step[2] != 0;
    }
}

// The lattice points `at` .. end - 1 (flat offsets) of which neighbours carry geometry, for all points
// at once. The whole pass leaves out an x slab and a z column at either end of the lattice, so that
// every neighbour read stays inside. A point that carries no geometry itself gets the empty mask, which
// keeps its (fog) vertices in place. Points on the lattice's outer layer get meaningless masks; no
// vertex lies there.
static void markNeighbours(const BuildScratch& scratch, uint8_t* neighbours, ptrdiff_t at, ptrdiff_t end) {
    const ptrdiff_t sx = scratch.strideX, sz = scratch.strideZ;
    const uint8_t* points = scratch.points;
#if defined(__SSE2__)
    // carriesGeometry is the sign bit, which byte vectors can test where they cannot shift.
    const __m128i zero = _mm_setzero_si128();
    auto carries = [&](ptrdiff_t offset) {
        return _mm_cmplt_epi8(_mm_loadu_si128((const __m128i*)(points + at + offset)), zero);
    };
    auto has = [&](ptrdiff_t offset, int bit) {
        return _mm_and_si128(carries(offset), _mm_set1_epi8((char)bit));
    };
    for (; at + 16 <= end; at += 16) {
        __m128i mask =
            _mm_or_si128(_mm_or_si128(has(-1, 1), has(-sz, 2)), _mm_or_si128(has(-sx, 4), has(1, 8)));
        mask = _mm_or_si128(mask, _mm_or_si128(has(sz, 16), has(sx, 32)));
        _mm_storeu_si128((__m128i*)(neighbours + at), _mm_and_si128(mask, carries(0)));
    }
#endif
    for (; at < end; ++at) {
        const uint8_t* c = points + at;
        const uint8_t mask = (uint8_t)((c[-1] >> 7) | (c[-sz] >> 7) << 1 | (c[-sx] >> 7) << 2 |
                                       (c[1] >> 7) << 3 | (c[sz] >> 7) << 4 | (c[sx] >> 7) << 5);
        neighbours[at] = c[0] & carriesGeometry ? mask : 0;
    }
}

// Depths of the four corners of a face that darken it, or false when the face keeps depth 0: a face
// that is neither water nor faces water (`across` is the code across it) is left at depth 0, and a
// corner takes the deepest record at its point where a non-fog vertex lies, or its own record's depth
// where none does.
static bool faceDepth(const FaceRecord& record, uint8_t across, const uint8_t* cellPoint,
                      const ptrdiff_t corner[4], int depth[4]) {
    if (record.code != Water && across != Water) return false;
    const int own = record.waterDepth < 4 ? record.waterDepth : 4;
    for (int c = 0; c < 4; ++c) {
        const uint8_t point = cellPoint[corner[c]];
        depth[c] = point & carriesGeometry ? point & depthBits : own;
    }
    return (depth[0] | depth[1] | depth[2] | depth[3]) != 0;
}

namespace {

// Faces whose normals are still to be finished, gathered while their vertices are fresh in the cache.
// A face's vertices belong to its own two triangles only, so an unmoved face keeps the unit face's
// normals that emission writes, and a moved one goes through the quad normal operation, which forms per
// face exactly what the whole-mesh operation forms. Darkening then shortens the normals (with lighting
// on and normals not renormalised a shorter normal is a darker surface): depth 0..4 gives the factors
// 1, 0.75, 0.5, 0.25, 0.
struct PendingFaces {
    static const int32_t flushAt = 256; // a record adds at most 6 faces past it
    int32_t moved[flushAt + 6];
    int32_t dark[2 * (flushAt + 6)]; // two entries each: face, then four 4-bit depths
    int32_t movedCount, darkCount;
    int32_t deferred[4 * (flushAt + 6)]; // vertices left for the fallback normal by the last flush
};

// One part of the emission: records firstRecord .. endRecord - 1, whose faces begin at firstFace.
// Vertices that take the fallback normal are left for after the join (their fallback triangle may lie
// in an earlier part), as pairs: vertex, then its depth, or -1 when its face is not darkened.
struct EmitPart {
    int32_t firstRecord, endRecord, firstFace;
    std::vector<int32_t> fallbacks;
};

} // namespace

static void finishPending(Mesh& mesh, PendingFaces& pending, EmitPart& part) {
    DeferredNormals deferred = {pending.deferred, 0};
    computeQuadNormals(mesh, pending.moved, pending.movedCount, &deferred);
    for (int32_t k = 0; k < pending.darkCount; k += 2) {
        MeshVertex* vertex = mesh.vertices + 4 * pending.dark[k];
        for (int c = 0; c < 4; ++c)
            vertex[c].normal *= (float)(4 - ((pending.dark[k + 1] >> 4 * c) & 15)) / 4;
    }
    for (int32_t d = 0; d < deferred.count; ++d) {
        const int32_t vertex = deferred.vertices[d];
        int32_t depth = -1;
        for (int32_t k = 0; k < pending.darkCount; k += 2)
            if (pending.dark[k] == vertex / 4) depth = (pending.dark[k + 1] >> 4 * (vertex % 4)) & 15;
        part.fallbacks.push_back(vertex);
        part.fallbacks.push_back(depth);
    }
    pending.movedCount = 0;
    pending.darkCount = 0;
}

// The fallback normals the parts left, darkened as their faces are; every position is in place now.
static void finishFallbacks(Mesh& mesh, const EmitPart& part) {
    for (size_t k = 0; k < part.fallbacks.size(); k += 2) {
        Vector3& normal = mesh.vertices[part.fallbacks[k]].normal;
        normal = fallbackNormal(mesh, part.fallbacks[k]);
        if (part.fallbacks[k + 1] >= 0) normal *= (float)(4 - part.fallbacks[k + 1]) / 4;
    }
}

// Emits four vertices and six indices per face, in their final form, in one pass: positions smoothed
// when `smoothing` is given, the atlas tile of the record's code inset by 1/4096 of the texture on every
// side so that the neighbouring tiles never bleed in, normals, and the darkening under water. Every
// quad normal a face needs reads only its own vertices and those of earlier faces (the fallback triangle
// of vertex v sits at index position v div 3 * 3, which is never in a later face), so finishing the
// faces in batches behind the emission gives what a whole-mesh pass after it would.
static void emitFaces(WorldMesh& mesh, const BuildScratch& scratch, const Smoothing* smoothing,
                      const CellBox& box, EmitPart& part) {
    static const UnmovedNormals unmoved = makeUnmovedNormals();
    const float inLow = 1.0f / 4096, inHigh = 255.0f / 4096;
    ptrdiff_t corner[6][4];
    cornerOffsets(scratch, corner);
    // Per face direction and corner: 3 * the corner's offsets from the cell, the steps into moveTo.
    int shift[6][4][3];
    for (int bit = 0; bit < 6; ++bit)
        for (int c = 0; c < 4; ++c)
            for (int axis = 0; axis < 3; ++axis) shift[bit][c][axis] = 3 * faceShapes[bit].corner[c][axis];
#if defined(__SSE2__)
    // Vertex halves as byte vectors whose unused lanes are +0, all bits clear, so that or-ing two of
    // them joins their lanes bit for bit (-0 included).
    __m128 cornerPosition[6][4], normalX[6][4], normalXLow[6][4], normalYZ[6][4];
    __m128i indexHead[6], indexTail[6]; // a face's six index entries less its first vertex r
    for (int bit = 0; bit < 6; ++bit) {
        for (int c = 0; c < 4; ++c) {
            const int* o = faceShapes[bit].corner[c];
            const Vector3& n = unmoved.normal[bit][c];
            cornerPosition[bit][c] = _mm_set_ps(0, (float)o[2], (float)o[1], (float)o[0]);
            normalX[bit][c] = _mm_set_ps(n.x, 0, 0, 0);
            normalXLow[bit][c] = _mm_set_ps(0, 0, 0, n.x);
            normalYZ[bit][c] = _mm_set_ps(0, 0, n.z, n.y);
        }
        const bool forward = faceShapes[bit].cornersForward;
        indexHead[bit] = forward ? _mm_set_epi32(0, 2, 1, 0) : _mm_set_epi32(0, 1, 2, 0);
        indexTail[bit] = forward ? _mm_set_epi32(0, 0, 3, 2) : _mm_set_epi32(0, 0, 2, 3);
    }
#endif

    PendingFaces pending;
    pending.movedCount = 0;
    pending.darkCount = 0;
    const bool shade = scratch.deepest > 0;
    const ptrdiff_t across[6] = {
        -knownGrid.strideX, knownGrid.strideX, -1, 1,
        -knownGrid.strideZ, knownGrid.strideZ}; // the neighbour across each face, in the grid
    // Locals, so that the vertex stores cannot make the compiler read the tables' addresses again.
    const float* const moveTo = smoothing ? smoothing->moveTo : nullptr;
    const uint8_t* const neighbours = smoothing ? smoothing->neighbours : nullptr;
    const Smoothing::Around* const around = smoothing ? smoothing->around : nullptr;
    MeshVertex* vertex = mesh.mesh.vertices + 4 * (ptrdiff_t)part.firstFace;
    uint32_t* index = mesh.mesh.indices + 6 * (ptrdiff_t)part.firstFace;
    uint32_t r = 4 * (uint32_t)part.firstFace;
    int32_t face = part.firstFace;
    for (int32_t i = part.firstRecord; i < part.endRecord; ++i) {
        const FaceRecord record = mesh.faceRecords[i];
        const float uBase = (float)(record.code % 16) / 16;
        const float vBase = 1.0f - (float)(record.code / 16) / 16 - 1.0f / 16;
        const float us[4] = {uBase + inLow, uBase + inLow, uBase + inHigh, uBase + inHigh};
        const float vs[4] = {vBase + inLow, vBase + inHigh, vBase + inHigh, vBase + inLow};
        const ptrdiff_t cell = cellPoint(scratch, record);
        const uint8_t* known = knownGrid.cells + cellOffset(knownGrid, record.cellX + box.minX,
                                                            record.cellY + box.minY, record.cellZ + box.minZ);
        // Where the smoothing tables begin for this cell; null when blocky.
        const float* atX = moveTo ? moveTo + 3 * record.cellX : nullptr;
        const float* atY = moveTo ? moveTo + 3 * record.cellY : nullptr;
        const float* atZ = moveTo ? moveTo + 3 * record.cellZ : nullptr;
        const uint8_t* cellNeighbours = moveTo ? neighbours + cell : nullptr;
#if defined(__SSE2__)
        const __m128 base = _mm_cvtepi32_ps(_mm_set_epi32(0, record.cellZ, record.cellY, record.cellX));
        const __m128 uv[4] = {_mm_set_ps(vs[0], us[0], 0, 0), _mm_set_ps(vs[1], us[1], 0, 0),
                              _mm_set_ps(vs[2], us[2], 0, 0), _mm_set_ps(vs[3], us[3], 0, 0)};
#endif
        for (unsigned m = record.faceMask, bit = firstFace(m); m; bit = nextFace(m)) {
            if (moveTo) {
                // Every corner goes through the tables, the unmoved ones coming back as the whole
                // numbers they are: no branch per corner, whose outcome the terrain makes hard to predict.
                int moved = 0;
#pragma GCC unroll 4
                for (int c = 0; c < 4; ++c) {
                    const Smoothing::Around& a = around[cellNeighbours[corner[bit][c]]];
                    const int* step = shift[bit][c];
                    const float* x = atX + a.offset[0] + step[0];
                    const float* y = atY + a.offset[1] + step[1];
                    const float* z = atZ + a.offset[2] + step[2];
#if defined(__SSE2__)
                    const __m128 xy = _mm_unpacklo_ps(_mm_load_ss(x), _mm_load_ss(y));
                    const __m128 zn = _mm_unpacklo_ps(_mm_load_ss(z), normalXLow[bit][c]);
                    _mm_storeu_ps(&vertex[c].position.x, _mm_movelh_ps(xy, zn));
                    _mm_storeu_ps(&vertex[c].normal.y, _mm_or_ps(normalYZ[bit][c], uv[c]));
#else
                    vertex[c] = MeshVertex{Vector3(*x, *y, *z), unmoved.normal[bit][c], us[c], vs[c]};
#endif
                    moved |= a.moves;
                }
                pending.moved[pending.movedCount] = face;
                pending.movedCount += moved;
            } else {
#pragma GCC unroll 4
                for (int c = 0; c < 4; ++c) {
#if defined(__SSE2__)
                    // Whole numbers add exactly, so base + corner is the float of the integer sum.
                    _mm_storeu_ps(&vertex[c].position.x,
                                  _mm_or_ps(_mm_add_ps(base, cornerPosition[bit][c]), normalX[bit][c]));
                    _mm_storeu_ps(&vertex[c].normal.y, _mm_or_ps(normalYZ[bit][c], uv[c]));
#else
                    const int* o = faceShapes[bit].corner[c];
                    vertex[c] = MeshVertex{Vector3((float)(record.cellX + o[0]), (float)(record.cellY + o[1]),
                                                   (float)(record.cellZ + o[2])),
                                           unmoved.normal[bit][c], us[c], vs[c]};
#endif
                }
            }
            int depth[4];
            if (shade && faceDepth(record, known[across[bit]], scratch.points + cell, corner[bit], depth)) {
                pending.dark[pending.darkCount++] = face;
                pending.dark[pending.darkCount++] = depth[0] | depth[1] << 4 | depth[2] << 8 | depth[3] << 12;
            }
#if defined(__SSE2__)
            const __m128i first = _mm_set1_epi32((int)r);
            _mm_storeu_si128((__m128i*)index, _mm_add_epi32(first, indexHead[bit]));
            _mm_storel_epi64((__m128i*)(index + 4), _mm_add_epi32(first, indexTail[bit]));
#else
            const bool forward = faceShapes[bit].cornersForward;
            index[0] = r, index[1] = forward ? r + 1 : r + 2, index[2] = forward ? r + 2 : r + 1;
            index[3] = r, index[4] = forward ? r + 2 : r + 3, index[5] = forward ? r + 3 : r + 2;
#endif
            vertex += 4;
            index += 6;
            r += 4;
            ++face;
        }
        if (pending.movedCount >= PendingFaces::flushAt || pending.darkCount >= 2 * PendingFaces::flushAt)
            finishPending(mesh.mesh, pending, part);
    }
    finishPending(mesh.mesh, pending, part);
}

// ---------------------------------------------------------------------------------------------------
// Helper threads
// ---------------------------------------------------------------------------------------------------

namespace {

// Helper threads kept for the whole program once a build has asked for them: starting threads anew for
// every build costs about as much as the work they would share. A helper that has finished its part
// watches for the next job for a short while (a build posts two jobs in quick succession), then sleeps
// until one is posted; waking a sleeping thread takes tens of microseconds.
struct BuildPool {
    std::mutex busy; // one build at a time
    std::mutex lock; // guards the sleep and wake of helpers
    std::condition_variable wake;
    int sleepers = 0;
    // Jobs posted so far times 256, plus the parts of the current job (part 0 runs on the posting
    // thread), in one word so that a helper reads both from the same job.
    std::atomic<uint64_t> job{0};
    std::atomic<int> remaining{0};                  // helper parts of the current job not yet finished
    const std::function<void(int)>* work = nullptr; // stays until every helper part is done
    int helpers = 0;                                // helper k runs part k + 1
};

const auto watchForJobs = std::chrono::microseconds(300);
const int maxParts = 64;

} // namespace

static inline void spinPause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

static uint64_t awaitJob(BuildPool* pool, uint64_t seen) {
    const auto until = std::chrono::steady_clock::now() + watchForJobs;
    for (int spins = 0;; ++spins) {
        const uint64_t job = pool->job.load(std::memory_order_acquire);
        if (job != seen) return job;
        if (spins % 64 == 63 && std::chrono::steady_clock::now() > until) break;
        spinPause();
    }
    std::unique_lock<std::mutex> held(pool->lock);
    ++pool->sleepers;
    pool->wake.wait(held, [&] { return pool->job.load(std::memory_order_acquire) != seen; });
    --pool->sleepers;
    return pool->job.load(std::memory_order_acquire);
}

static void helperLoop(BuildPool* pool, int helper) {
    for (uint64_t seen = 0;;) {
        seen = awaitJob(pool, seen);
        if (helper + 1 >= (int)(seen & 255)) continue;
        (*pool->work)(helper + 1);
        pool->remaining.fetch_sub(1, std::memory_order_release);
    }
}

// Runs work(0) .. work(parts - 1), side by side where helpers are there (at most one thread per core),
// and returns when all are done. The pool is never freed: its helpers sleep in it until the program
// ends. A helper that cannot be started leaves its parts to the calling thread.
static void runParts(int parts, const std::function<void(int)>& work) {
    static BuildPool* const pool = new BuildPool;
    std::lock_guard<std::mutex> one(pool->busy);
    const int cores = std::max(1, (int)std::thread::hardware_concurrency());
    while (pool->helpers < std::min(std::min(parts, cores), 255) - 1) {
        try {
            std::thread(helperLoop, pool, pool->helpers).detach();
        } catch (const std::system_error&) {
            break;
        }
        ++pool->helpers;
    }
    const int shared = std::min(parts, pool->helpers + 1);
    if (shared > 1) {
        bool sleeping;
        {
            std::lock_guard<std::mutex> held(pool->lock);
            pool->work = &work;
            pool->remaining.store(shared - 1, std::memory_order_relaxed);
            const uint64_t posted = pool->job.load(std::memory_order_relaxed) >> 8;
            pool->job.store((posted + 1) << 8 | (uint64_t)shared, std::memory_order_release);
            sleeping = pool->sleepers > 0;
        }
        if (sleeping) pool->wake.notify_all();
    }
    work(0);
    for (int part = shared; part < parts; ++part) work(part);
    for (int spins = 0; pool->remaining.load(std::memory_order_acquire) != 0; ++spins) {
        if (spins % 64 == 63) std::this_thread::yield();
        spinPause();
    }
}

// Parts a build of `cells` cells is cut into: worldMeshThreads when set, else one for a small box and up
// to four on a machine with the cores to run them side by side (fewer where the process is pinned to
// fewer).
static int buildParts(int64_t cells) {
    if (worldMeshThreads > 0) return std::min(worldMeshThreads, maxParts);
    if (cells < 16384) return 1;
    int cores = (int)std::thread::hardware_concurrency();
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = std::min(cores, CPU_COUNT(&allowed));
#endif
    return std::max(1, std::min(cores, 8));
}

// ---------------------------------------------------------------------------------------------------
// Rebuild
// ---------------------------------------------------------------------------------------------------

// Working memory kept from build to build, grown when a build needs more: allocating and freeing it
// every time costs system calls and, with helper threads about, cross-core TLB flushes.
enum KeptBuffer { KeptMasks, KeptPoints, KeptNeighbours, KeptSidePlanes, KeptBufferCount };

static void* keptRoom(KeptBuffer which, size_t bytes) {
    static void* data[KeptBufferCount];
    static size_t room[KeptBufferCount];
    if (bytes > room[which]) {
        std::free(data[which]);
        data[which] = std::malloc(bytes);
        room[which] = bytes;
    }
    return data[which];
}

// The front half (masks, records, water depth, lattice marks) runs in parts of whole x slabs, the
// emission in parts of whole records; both are joined in order, so the result is the same bits however
// many parts there are.
void rebuildWorldMesh(WorldMesh& mesh, const Vector3& boxMin, const Vector3& boxMax) {
    static std::mutex building; // the kept buffers serve one build at a time
    std::lock_guard<std::mutex> one(building);
    CellBox box = {boxCorner(boxMin.x, worldSizeX),  boxCorner(boxMin.y, worldHeight),
                   boxCorner(boxMin.z, worldSizeZ),  boxCorner(boxMax.x, worldSizeX),
                   boxCorner(boxMax.y, worldHeight), boxCorner(boxMax.z, worldSizeZ)};
    std::free(mesh.faceRecords);
    mesh.faceRecordCount = 0;
    mesh.opaqueFaceCount = 0;
    destroyMesh(mesh.mesh);
    // A world axis of size 0 has no cell whose six neighbours are all inside the grid.
    const bool worldUsable =
        gridFitsWorld(knownGrid) && worldSizeX >= 1 && worldSizeZ >= 1 && worldHeight >= 1;
    if (!worldUsable || box.minX > box.maxX || box.minY > box.maxY || box.minZ > box.maxZ) {
        mesh.faceRecords = (FaceRecord*)std::calloc(firstRecordSlots, sizeof(FaceRecord));
        mesh.faceRecordSlots = firstRecordSlots;
        return;
    }
    const bool hideFog = mesh.hideFog != 0;
    const int nx = box.maxX - box.minX + 1, ny = box.maxY - box.minY + 1, nz = box.maxZ - box.minZ + 1;
    const int64_t slabCells = (int64_t)ny * nz;
    const int parts = buildParts(nx * slabCells);

    BuildScratch scratch = {};
    scratch.strideZ = ny + 3;
    scratch.strideX = (nz + 3) * scratch.strideZ;
    const size_t latticeSize = (size_t)(nx + 3) * scratch.strideX;
    scratch.points = (uint8_t*)keptRoom(KeptPoints, latticeSize);
    std::memset(scratch.points, 0, latticeSize);
    uint8_t* masks = (uint8_t*)keptRoom(KeptMasks, (size_t)(nx * slabCells));
    const int scanParts = std::min(parts, nx);
    std::vector<ScanPart> scan((size_t)scanParts);
    static ScanPart keptParts[maxParts]; // only their record buffers are kept
    uint8_t* sidePlanes = (uint8_t*)keptRoom(KeptSidePlanes, (size_t)scanParts * scratch.strideX);
    std::memset(sidePlanes, 0, (size_t)scanParts * scratch.strideX);
    for (int p = 0; p < scanParts; ++p) {
        ScanPart& part = scan[(size_t)p];
        part.x0 = (int)((int64_t)nx * p / scanParts);
        part.x1 = (int)((int64_t)nx * (p + 1) / scanParts);
        part.records = keptParts[p].records;
        part.room = keptParts[p].room;
        part.sidePlane = p > 0 ? sidePlanes + p * scratch.strideX : nullptr;
    }
    runParts(scanParts, [&](int p) {
        ScanPart& part = scan[(size_t)p];
        maskBox(box, part.x0, part.x1, masks);
        scanSlabs(box, masks, part);
        measureWaterDepth(box, part, hideFog);
        markLattice(part, scratch, hideFog);
    });
    for (int p = 0; p < scanParts; ++p) {
        keptParts[p].records = scan[(size_t)p].records;
        keptParts[p].room = scan[(size_t)p].room;
    }

    // Join: the records in part order, into a store of the size keeping them one by one would have
    // grown; the side planes merged into the lattice.
    int64_t recordCount = 0, faceTotal = 0, fogFaces = 0, opaqueFaces = 0;
    scratch.deepest = 0;
    std::vector<int64_t> firstRecord((size_t)scanParts);
    for (int p = 0; p < scanParts; ++p) {
        const ScanPart& part = scan[(size_t)p];
        firstRecord[(size_t)p] = recordCount;
        recordCount += part.count;
        faceTotal += part.faceTotal;
        fogFaces += part.fogFaces;
        opaqueFaces += part.opaqueFaces;
        scratch.deepest = std::max(scratch.deepest, part.deepest);
    }
    // 32-bit index positions; beyond them (a box far larger than the view box) nothing is built.
    if (faceTotal > INT32_MAX / 6) recordCount = faceTotal = fogFaces = opaqueFaces = 0;
    const int64_t slots = recordSlots(recordCount);
    mesh.faceRecords = (FaceRecord*)std::malloc((size_t)slots * sizeof(FaceRecord));
    std::memset(mesh.faceRecords + recordCount, 0, (size_t)(slots - recordCount) * sizeof(FaceRecord));
    mesh.faceRecordSlots = (int32_t)slots;
    mesh.faceRecordCount = (int32_t)recordCount;
    runParts(scanParts, [&](int p) {
        ScanPart& part = scan[(size_t)p];
        if (recordCount > 0)
            std::memcpy(mesh.faceRecords + firstRecord[(size_t)p], part.records,
                        (size_t)part.count * sizeof(FaceRecord));
        if (part.sidePlane) {
            uint8_t* plane = scratch.points + (part.x0 + 1) * scratch.strideX;
            for (ptrdiff_t k = 0; k < scratch.strideX; ++k)
                plane[k] = mergePoint(plane[k], part.sidePlane[k]);
        }
    });

    // Every record of a code moves behind the others, so the opaque group holds exactly the records
    // that are neither Water nor Fog.
    FaceRecord* records = mesh.faceRecords;
    int32_t last = mesh.faceRecordCount - 1;
    int32_t lastSolidOrWater = partitionToBack(records, last, last, Fog);
    if (hideFog) {
        mesh.faceRecordCount = lastSolidOrWater + 1;
        last = lastSolidOrWater;
        faceTotal -= fogFaces;
    }
    partitionToBack(records, last, lastSolidOrWater, Water);
    mesh.opaqueFaceCount = (int32_t)opaqueFaces;

    // Sized for the faces that are drawn, and not zeroed: emitFaces writes every byte of both arrays.
    if (faceTotal == 0) return;
    mesh.mesh.vertices = (MeshVertex*)std::malloc((size_t)(4 * faceTotal) * sizeof(MeshVertex));
    mesh.mesh.vertexHigh = (int32_t)(4 * faceTotal - 1);
    mesh.mesh.indices = (uint32_t*)std::malloc((size_t)(6 * faceTotal) * sizeof(uint32_t));
    mesh.mesh.indexHigh = (int32_t)(6 * faceTotal - 1);

    Smoothing smoothing = {};
    if (mesh.smoothTerrain) {
        makeSmoothing(smoothing, box);
        const ptrdiff_t from = scratch.strideX + scratch.strideZ, to = (ptrdiff_t)latticeSize - from;
        smoothing.neighbours = (uint8_t*)keptRoom(KeptNeighbours, latticeSize);
        runParts(parts, [&](int p) {
            markNeighbours(scratch, smoothing.neighbours, from + (to - from) * p / parts,
                           from + (to - from) * (p + 1) / parts);
        });
    }

    // Emission parts of about equal face counts.
    std::vector<EmitPart> emit((size_t)parts);
    for (int32_t i = 0, p = 0, face = 0; p < parts; ++p) {
        EmitPart& part = emit[(size_t)p];
        part.firstRecord = i;
        part.firstFace = face;
        const int64_t endFace = faceTotal * (p + 1) / parts;
        while (i < mesh.faceRecordCount && face < endFace) face += mesh.faceRecords[i++].faceCount;
        part.endRecord = i;
    }
    runParts(parts, [&](int p) {
        emitFaces(mesh, scratch, mesh.smoothTerrain ? &smoothing : nullptr, box, emit[(size_t)p]);
    });
    for (const EmitPart& part : emit) finishFallbacks(mesh.mesh, part);

    std::free(smoothing.moveTo);
}
