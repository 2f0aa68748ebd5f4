// world/face_emission.cpp — the lattice of face corners, corner smoothing, depth shading and the
// emission of every face's vertices and indices.
#include "world/face_emission.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sim/grid.h"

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

} // namespace

// The faces of a mask in emission order: for (int bit = firstFace(m); m; bit = nextFace(m)). Walking
// only the set bits keeps the loops free of a hard-to-predict branch per direction.
static inline int firstFace(unsigned mask) { return mask ? __builtin_ctz(mask) : 0; }
static inline int nextFace(unsigned& mask) {
    mask &= mask - 1;
    return firstFace(mask);
}

// ---------------------------------------------------------------------------------------------------
// Lattice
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
    MeshVertex vertices[24] = {};
    uint32_t indices[36];
    for (int bit = 0; bit < 6; ++bit) {
        const FaceShape& shape = faceShapes[bit];
        for (int c = 0; c < 4; ++c)
            vertices[4 * bit + c].position =
                Vector3((float)shape.corner[c][0], (float)shape.corner[c][1], (float)shape.corner[c][2]);
        const uint32_t q = 4 * (uint32_t)bit;
        const bool forward = shape.cornersForward;
        const uint32_t face[6] = {q, forward ? q + 1 : q + 2, forward ? q + 2 : q + 1,
                                  q, forward ? q + 2 : q + 3, forward ? q + 3 : q + 2};
        for (int k = 0; k < 6; ++k) indices[6 * bit + k] = face[k];
    }
    Mesh unit = {vertices, 23, indices, 35}; // on the stack: nothing to allocate, nothing to fail
    computeNormals(unit);
    UnmovedNormals normals;
    for (int bit = 0; bit < 6; ++bit)
        for (int c = 0; c < 4; ++c) normals.normal[bit][c] = vertices[4 * bit + c].normal;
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

void markLattice(const ScanPart& part, BuildScratch& scratch, bool hideFog) {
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

// ---------------------------------------------------------------------------------------------------
// Smoothing
// ---------------------------------------------------------------------------------------------------

bool makeSmoothing(Smoothing& smoothing, const CellBox& box, AllocationFaults* faults) {
    const int span = 2 + std::max(box.maxX - box.minX, std::max(box.maxY - box.minY, box.maxZ - box.minZ));
    smoothing.moveTo = (float*)meshMalloc(sizeof(float) * 7 * span * 3, faults);
    if (!smoothing.moveTo) return false;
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
    return true;
}

void markNeighbours(const BuildScratch& scratch, uint8_t* neighbours, ptrdiff_t at, ptrdiff_t end) {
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

// ---------------------------------------------------------------------------------------------------
// Emission
// ---------------------------------------------------------------------------------------------------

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

void finishFallbacks(Mesh& mesh, const EmitPart& part) {
    for (size_t k = 0; k < part.fallbacks.size(); k += 2) {
        Vector3& normal = mesh.vertices[part.fallbacks[k]].normal;
        normal = fallbackNormal(mesh, part.fallbacks[k]);
        if (part.fallbacks[k + 1] >= 0) normal *= (float)(4 - part.fallbacks[k + 1]) / 4;
    }
}

// ---------------------------------------------------------------------------------------------------
// Vertex writers
// ---------------------------------------------------------------------------------------------------

namespace {

const float insetLow = 1.0f / 4096, insetHigh = 255.0f / 4096; // the atlas tile's inset on every side

// How emission writes a face's vertices and indices: the same values, one component at a time or as
// byte vectors. `startRecord` comes once per record; the rest once per face or corner.
struct ScalarWriter {
    const UnmovedNormals& unmoved;
    FaceRecord record;
    float us[4], vs[4];

    void startRecord(const FaceRecord& r, const float u[4], const float v[4]) {
        record = r;
        for (int c = 0; c < 4; ++c) us[c] = u[c], vs[c] = v[c];
    }
    void moved(MeshVertex& vertex, int bit, int c, const float* x, const float* y, const float* z) const {
        vertex = MeshVertex{Vector3(*x, *y, *z), unmoved.normal[bit][c], us[c], vs[c]};
    }
    void unmovedCorner(MeshVertex& vertex, int bit, int c) const {
        const int* o = faceShapes[bit].corner[c];
        vertex = MeshVertex{
            Vector3((float)(record.cellX + o[0]), (float)(record.cellY + o[1]), (float)(record.cellZ + o[2])),
            unmoved.normal[bit][c], us[c], vs[c]};
    }
    static void indices(uint32_t* index, int bit, uint32_t r) {
        const bool forward = faceShapes[bit].cornersForward;
        index[0] = r, index[1] = forward ? r + 1 : r + 2, index[2] = forward ? r + 2 : r + 1;
        index[3] = r, index[4] = forward ? r + 2 : r + 3, index[5] = forward ? r + 3 : r + 2;
    }
};

#if defined(__SSE2__)
// Vertex halves as byte vectors whose unused lanes are +0, all bits clear, so that or-ing two of them
// joins their lanes bit for bit (-0 included).
struct VectorWriter {
    __m128 cornerPosition[6][4], normalX[6][4], normalXLow[6][4], normalYZ[6][4];
    __m128i indexHead[6], indexTail[6]; // a face's six index entries less its first vertex r
    __m128 base;                        // the record's cell
    __m128 uv[4];                       // lanes 2, 3: u and v of each corner

    explicit VectorWriter(const UnmovedNormals& unmoved) {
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
    }
    void startRecord(const FaceRecord& r, const float u[4], const float v[4]) {
        base = _mm_cvtepi32_ps(_mm_set_epi32(0, r.cellZ, r.cellY, r.cellX));
        for (int c = 0; c < 4; ++c) uv[c] = _mm_set_ps(v[c], u[c], 0, 0);
    }
    void moved(MeshVertex& vertex, int bit, int c, const float* x, const float* y, const float* z) const {
        const __m128 xy = _mm_unpacklo_ps(_mm_load_ss(x), _mm_load_ss(y));
        const __m128 zn = _mm_unpacklo_ps(_mm_load_ss(z), normalXLow[bit][c]);
        _mm_storeu_ps(&vertex.position.x, _mm_movelh_ps(xy, zn));
        _mm_storeu_ps(&vertex.normal.y, _mm_or_ps(normalYZ[bit][c], uv[c]));
    }
    // Whole numbers add exactly, so base + corner is the float of the integer sum.
    void unmovedCorner(MeshVertex& vertex, int bit, int c) const {
        _mm_storeu_ps(&vertex.position.x,
                      _mm_or_ps(_mm_add_ps(base, cornerPosition[bit][c]), normalX[bit][c]));
        _mm_storeu_ps(&vertex.normal.y, _mm_or_ps(normalYZ[bit][c], uv[c]));
    }
    void indices(uint32_t* index, int bit, uint32_t r) const {
        const __m128i first = _mm_set1_epi32((int)r);
        _mm_storeu_si128((__m128i*)index, _mm_add_epi32(first, indexHead[bit]));
        _mm_storel_epi64((__m128i*)(index + 4), _mm_add_epi32(first, indexTail[bit]));
    }
};
#endif

} // namespace

// ---------------------------------------------------------------------------------------------------
// Emission
// ---------------------------------------------------------------------------------------------------

// Every quad normal a face needs reads only its own vertices and those of earlier faces (the fallback
// triangle of vertex v sits at index position v div 3 * 3, which is never in a later face), so finishing
// the faces in batches behind the emission gives what a whole-mesh pass after it would.
template <typename Writer>
static void emitWith(Writer& writer, WorldMesh& mesh, const BlockGrid& knownGrid, const BuildScratch& scratch,
                     const Smoothing* smoothing, const CellBox& box, EmitPart& part) {
    ptrdiff_t corner[6][4];
    cornerOffsets(scratch, corner);
    // Per face direction and corner: 3 * the corner's offsets from the cell, the steps into moveTo.
    int shift[6][4][3];
    for (int bit = 0; bit < 6; ++bit)
        for (int c = 0; c < 4; ++c)
            for (int axis = 0; axis < 3; ++axis) shift[bit][c][axis] = 3 * faceShapes[bit].corner[c][axis];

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
        const float us[4] = {uBase + insetLow, uBase + insetLow, uBase + insetHigh, uBase + insetHigh};
        const float vs[4] = {vBase + insetLow, vBase + insetHigh, vBase + insetHigh, vBase + insetLow};
        writer.startRecord(record, us, vs);
        const ptrdiff_t cell = cellPoint(scratch, record);
        const uint8_t* known = knownGrid.cells + cellOffset(knownGrid, record.cellX + box.minX,
                                                            record.cellY + box.minY, record.cellZ + box.minZ);
        // Where the smoothing tables begin for this cell; null when blocky.
        const float* atX = moveTo ? moveTo + 3 * record.cellX : nullptr;
        const float* atY = moveTo ? moveTo + 3 * record.cellY : nullptr;
        const float* atZ = moveTo ? moveTo + 3 * record.cellZ : nullptr;
        const uint8_t* cellNeighbours = moveTo ? neighbours + cell : nullptr;
        for (unsigned m = record.faceMask, bit = firstFace(m); m; bit = nextFace(m)) {
            int moved = 0;
            if (moveTo) {
                // Every corner goes through the tables, the unmoved ones coming back as the whole
                // numbers they are: no branch per corner, whose outcome the terrain makes hard to predict.
#pragma GCC unroll 4
                for (int c = 0; c < 4; ++c) {
                    const Smoothing::Around& a = around[cellNeighbours[corner[bit][c]]];
                    const int* step = shift[bit][c];
                    writer.moved(vertex[c], (int)bit, c, atX + a.offset[0] + step[0],
                                 atY + a.offset[1] + step[1], atZ + a.offset[2] + step[2]);
                    moved |= a.moves;
                }
                pending.moved[pending.movedCount] = face;
                pending.movedCount += moved;
            } else {
#pragma GCC unroll 4
                for (int c = 0; c < 4; ++c) writer.unmovedCorner(vertex[c], (int)bit, c);
            }
            int depth[4];
            int flat = 1; // 1 + the depth level of an unmoved face of one normal, else 0
            if (shade && faceDepth(record, known[across[bit]], scratch.points + cell, corner[bit], depth)) {
                pending.dark[pending.darkCount++] = face;
                pending.dark[pending.darkCount++] = depth[0] | depth[1] << 4 | depth[2] << 8 | depth[3] << 12;
                const bool even = depth[0] == depth[1] && depth[0] == depth[2] && depth[0] == depth[3];
                flat = even ? 1 + depth[0] : 0;
            }
            part.faceShades[face] = (uint8_t)(moved ? 0 : flat);
            writer.indices(index, (int)bit, r);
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

static const UnmovedNormals& unmovedNormals() {
    static const UnmovedNormals unmoved = makeUnmovedNormals();
    return unmoved;
}

void emitFacesScalar(WorldMesh& mesh, const BlockGrid& known, const BuildScratch& scratch,
                     const Smoothing* smoothing, const CellBox& box, EmitPart& part) {
    ScalarWriter writer{unmovedNormals(), {}, {}, {}};
    emitWith(writer, mesh, known, scratch, smoothing, box, part);
}

void emitFacesVector(WorldMesh& mesh, const BlockGrid& known, const BuildScratch& scratch,
                     const Smoothing* smoothing, const CellBox& box, EmitPart& part) {
#if defined(__SSE2__)
    VectorWriter writer(unmovedNormals());
    emitWith(writer, mesh, known, scratch, smoothing, box, part);
#else
    emitFacesScalar(mesh, known, scratch, smoothing, box, part);
#endif
}

void emitFaces(WorldMesh& mesh, const BlockGrid& known, const BuildScratch& scratch,
               const Smoothing* smoothing, const CellBox& box, EmitPart& part) {
    emitFacesVector(mesh, known, scratch, smoothing, box, part);
}
