// world/world_mesh.cpp — visible-face extraction of the view box, corner smoothing and depth shading.
#include "world/world_mesh.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "world/grid.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

WorldMesh worldMesh = {{nullptr, -1, nullptr, -1}, nullptr, 0, 0, 0, -1, 0};

// ---------------------------------------------------------------------------------------------------
// Face table
// ---------------------------------------------------------------------------------------------------

namespace {

struct FaceShape {
    int step[3];          // x, y, z of the neighbour across the face
    int corner[4][3];     // x, y, z offsets of vertices r..r+3 from the cell's min corner
    bool cornersForward;  // true: r, r+1, r+2, r, r+2, r+3; false: r, r+2, r+1, r, r+3, r+2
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

// Working arrays of one build. The lattice holds the vertex positions shifted by (1, 1, 1), so that
// the smoothing neighbours one step outside the box are inside it too; an entry is the first non-fog
// vertex at that point + 1, or 0.
struct BuildScratch {
    int32_t* lattice;
    ptrdiff_t strideX, strideZ;   // lattice entries from x to x + 1 and from z to z + 1; y is contiguous
    int32_t* firstAt;             // per vertex: the first non-fog vertex at its point, or -1
    int32_t* firstEntries;        // the lattice entries that carry a non-fog vertex, by first vertex
    int32_t firstCount;
    int16_t* depth;               // per vertex: water depth; at a first vertex, the deepest at its point
    int16_t deepest;              // largest record water depth of the build
};

} // namespace

// Rounds a corner to a cell and clamps it to 1..n, the range in which all six neighbours of every
// cell are inside the grid. NaN clamps to 1.
static int boxCorner(float v, int n) {
    if (!(v >= 1.0f)) return 1;
    if (v > (float)n) return n;
    return roundToCell(v);
}

static uint8_t knownAt(int x, int y, int z) { return knownGrid.cells[cellOffset(knownGrid, x, y, z)]; }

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

// Grows a full record store: its last usable index doubles (19,999 -> 39,998 -> ...), new slots zeroed.
static void growRecords(WorldMesh& mesh) {
    int32_t slots = 2 * (mesh.faceRecordSlots - 1) + 1;
    mesh.faceRecords = (FaceRecord*)std::realloc(mesh.faceRecords, (size_t)slots * sizeof(FaceRecord));
    std::memset(mesh.faceRecords + mesh.faceRecordSlots, 0,
                (size_t)(slots - mesh.faceRecordSlots) * sizeof(FaceRecord));
    mesh.faceRecordSlots = slots;
}

// Scans the box x outermost, z innermost, and keeps a record for every non-air cell with a visible
// face. The scan is branch-free per cell: every cell is written to the next free slot (the store
// always has one, it grows as soon as it is full) and the count only moves on for a cell that shows a
// face. Returns the face total.
static int64_t scanBox(WorldMesh& mesh, const CellBox& box) {
    uint8_t bitCount[64] = {};
    for (int mask = 1; mask < 64; ++mask) bitCount[mask] = (uint8_t)(bitCount[mask >> 1] + (mask & 1));
    uint8_t clear[256];   // 1 where a neighbour of another code lets a face show
    for (int code = 0; code < 256; ++code) clear[code] = blockSolid[code] ? 0 : 1;

    const ptrdiff_t sx = knownGrid.strideX, sz = knownGrid.strideZ;
    FaceRecord* records = mesh.faceRecords;
    int32_t count = 0, slots = mesh.faceRecordSlots;
    int64_t faceTotal = 0;
    for (int x = box.minX; x <= box.maxX; ++x) {
        const uint8_t sideX = (uint8_t)((x == box.minX ? FaceMinusX : 0) | (x == box.maxX ? FacePlusX : 0));
        // The box's bottom layer gets no side face of its own: what shows below it is what the cell
        // under it allows.
        for (int y = box.minY; y <= box.maxY; ++y) {
            const uint8_t sideXY = (uint8_t)(sideX | (y == box.maxY ? FacePlusY : 0));
            const uint8_t* cell = knownGrid.cells + cellOffset(knownGrid, x, y, box.minZ);
            for (int z = box.minZ; z <= box.maxZ; ++z, cell += sz) {
                const uint8_t code = *cell;
                auto shows = [&](uint8_t next, int bit) { return ((next != code) & clear[next]) * bit; };
                int mask = sideXY | (z == box.minZ ? FaceMinusZ : 0) | (z == box.maxZ ? FacePlusZ : 0) |
                           shows(cell[-1], FaceMinusY) | shows(cell[1], FacePlusY) |
                           shows(cell[-sx], FaceMinusX) | shows(cell[sx], FacePlusX) |
                           shows(cell[-sz], FaceMinusZ) | shows(cell[sz], FacePlusZ);
                mask &= -(int)(code != Air);

                FaceRecord& record = records[count];
                record.cellX = x - box.minX;
                record.cellY = y - box.minY;
                record.cellZ = z - box.minZ;
                record.waterDepth = 0;
                record.code = code;
                record.faceMask = (uint8_t)mask;
                record.faceCount = (int8_t)bitCount[mask];
                faceTotal += bitCount[mask];
                count += mask != 0;
                if (count == slots) {
                    mesh.faceRecordCount = count;
                    growRecords(mesh);
                    records = mesh.faceRecords;
                    slots = mesh.faceRecordSlots;
                }
            }
        }
    }
    // The slot after the last record took the rejected cells; it is a free slot again.
    records[count] = FaceRecord{};
    mesh.faceRecordCount = count;
    return faceTotal;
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

static int64_t sumFaces(const WorldMesh& mesh, int32_t last, bool stopAtTranslucent) {
    int64_t total = 0;
    for (int32_t i = 0; i <= last; ++i) {
        const FaceRecord& record = mesh.faceRecords[i];
        if (stopAtTranslucent && (record.code == Water || record.code == Fog)) break;
        total += record.faceCount;
    }
    return total;
}

static void measureWaterDepth(WorldMesh& mesh, const CellBox& box, BuildScratch& scratch) {
    scratch.deepest = 0;
    for (int32_t i = 0; i < mesh.faceRecordCount; ++i) {
        FaceRecord& record = mesh.faceRecords[i];
        const uint8_t* cell =
            knownGrid.cells + cellOffset(knownGrid, record.cellX + box.minX, record.cellY + box.minY + 1,
                                         record.cellZ + box.minZ);
        // Bounded by the grid's top ring, which a test world may fill with water.
        int16_t depth = 0;
        for (int y = record.cellY + box.minY + 1; y <= worldHeight + 1 && *cell == Water; ++y, ++cell) ++depth;
        record.waterDepth = depth;
        if (depth > scratch.deepest) scratch.deepest = depth;
    }
}

// ---------------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------------

// Emits four vertices and six indices per face with the atlas tile of the record's code, inset by
// 1/4096 of the texture on every side so that the neighbouring tiles never bleed in. Registers every
// vertex in the lattice as it goes: a vertex is the first at its point exactly when the point is still
// empty, and because the fog records come last, the lattice is complete by the time the first fog
// vertex looks its point up. Fog vertices are never registered, so fog neither pulls terrain corners
// nor lends them its depth as a first vertex. Each vertex also raises its first vertex's depth to its
// own, so that the first vertex ends with the deepest record at its point.
static void emitFaces(WorldMesh& mesh, BuildScratch& scratch) {
    const float inLow = 1.0f / 4096, inHigh = 255.0f / 4096;
    ptrdiff_t cornerStep[6][4];
    for (int bit = 0; bit < 6; ++bit)
        for (int c = 0; c < 4; ++c) {
            const int* o = faceShapes[bit].corner[c];
            cornerStep[bit][c] = o[0] * scratch.strideX + o[2] * scratch.strideZ + o[1];
        }

    MeshVertex* vertex = mesh.mesh.vertices;
    uint32_t* index = mesh.mesh.indices;
    int32_t* lattice = scratch.lattice;
    int32_t* firstAt = scratch.firstAt;
    int32_t* firstEntries = scratch.firstEntries;
    int32_t firstCount = 0;
    int16_t* depth = scratch.depth;
    const FaceRecord* records = mesh.faceRecords;
    const int32_t recordCount = mesh.faceRecordCount;
    uint32_t r = 0;
    for (int32_t i = 0; i < recordCount; ++i) {
        const FaceRecord record = records[i];
        const bool fog = record.code == Fog;
        const float uBase = (float)(record.code % 16) / 16;
        const float vBase = 1.0f - (float)(record.code / 16) / 16 - 1.0f / 16;
        const float us[4] = {uBase + inLow, uBase + inLow, uBase + inHigh, uBase + inHigh};
        const float vs[4] = {vBase + inLow, vBase + inHigh, vBase + inHigh, vBase + inLow};
        const ptrdiff_t cellEntry =
            (record.cellX + 1) * scratch.strideX + (record.cellZ + 1) * scratch.strideZ + record.cellY + 1;
        for (int bit = 0; bit < 6; ++bit) {
            if (!(record.faceMask & (1 << bit))) continue;
            const FaceShape& shape = faceShapes[bit];
            for (int c = 0; c < 4; ++c) {
                vertex[c] = MeshVertex{Vector3((float)(record.cellX + shape.corner[c][0]),
                                               (float)(record.cellY + shape.corner[c][1]),
                                               (float)(record.cellZ + shape.corner[c][2])),
                                       Vector3(), us[c], vs[c]};
                const int32_t t = (int32_t)r + c;
                const int32_t entry = (int32_t)(cellEntry + cornerStep[bit][c]);
                int32_t first = lattice[entry];
                if (!fog && first == 0) {
                    lattice[entry] = first = t + 1;
                    firstEntries[firstCount++] = entry;
                }
                const int32_t q = first - 1;
                firstAt[t] = q;
                depth[t] = record.waterDepth;
                if (q >= 0 && record.waterDepth > depth[q]) depth[q] = record.waterDepth;
            }
            const bool forward = shape.cornersForward;
            index[0] = r, index[1] = forward ? r + 1 : r + 2, index[2] = forward ? r + 2 : r + 1;
            index[3] = r, index[4] = forward ? r + 2 : r + 3, index[5] = forward ? r + 3 : r + 2;
            vertex += 4;
            index += 6;
            r += 4;
        }
    }
    scratch.firstCount = firstCount;
}

// Moves every corner half-way towards the mean of the lattice points around it that carry geometry.
// The first vertex at each point computes the new position; every other vertex at the point copies it,
// which keeps the surface closed. A flat surface point has its four in-plane neighbours and stays put;
// a fog vertex alone at its point keeps it.
static void smoothCorners(WorldMesh& mesh, const BuildScratch& scratch) {
    ptrdiff_t neighbour[6];
    Vector3 stepOf[6];
    for (int k = 0; k < 6; ++k) {
        const int* step = latticeSteps[k];
        neighbour[k] = step[0] * scratch.strideX + step[2] * scratch.strideZ + step[1];
        stepOf[k] = Vector3((float)step[0], (float)step[1], (float)step[2]);
    }
    MeshVertex* vertices = mesh.mesh.vertices;
    for (int32_t n = 0; n < scratch.firstCount; ++n) {
        const int32_t* entry = scratch.lattice + scratch.firstEntries[n];
        MeshVertex& first = vertices[*entry - 1];
        const Vector3 p = first.position;   // still whole-numbered
        Vector3 sum;
        int count = 0;
        for (int k = 0; k < 6; ++k) {
            if (entry[neighbour[k]] > 0) {
                sum += p + stepOf[k];
                ++count;
            }
        }
        Vector3 mean = count > 0 ? sum / (float)count : p;
        first.position = (p + mean) / 2.0f;
    }
    for (int32_t t = 0; t <= mesh.mesh.vertexHigh; ++t) {
        int32_t q = scratch.firstAt[t];
        if (q >= 0 && q != t) vertices[t].position = vertices[q].position;
    }
}

// The mesh normal operation, specialised to the face layout: a face's four vertices belong to its two
// triangles and to nothing else, so their sums are formed per face, in the same order and with the same
// operations as computeNormals forms them over the whole index list, and the results are identical.
static void computeFaceNormals(Mesh& mesh) {
    const int32_t batchFaces = 64;
    const int32_t faceCount = (mesh.indexHigh + 1) / 6;
    Vector3 face[2 * batchFaces];
    Vector3 sum[4 * batchFaces];
    for (int32_t first = 0; first < faceCount; first += batchFaces) {
        const int32_t count = faceCount - first < batchFaces ? faceCount - first : batchFaces;
        triangleNormals(mesh, 2 * first, 2 * count, face);
        for (int32_t k = 0; k < count; ++k) {
            const uint32_t* corner = mesh.indices + 6 * (first + k);
            Vector3* faceSum = sum + 4 * k - 4 * (first + k);   // indexed by vertex number
            for (int c = 0; c < 4; ++c) faceSum[4 * (first + k) + c] = Vector3();
            for (int c = 0; c < 6; ++c) faceSum[corner[c]] += face[2 * k + c / 3];
        }
        finishNormals(mesh, 4 * first, 4 * count, &sum[0].x, 3);
    }
}

// Darkens what lies under water by shortening its normals (with lighting on and normals not
// renormalised, a shorter normal is a darker surface): depth 0..4 gives the factors 1, 0.75, 0.5, 0.25
// and 0. A vertex takes the deepest record at its point, except that a face that is not water and does
// not face water keeps depth 0 and is left as it is.
static void shadeDepth(WorldMesh& mesh, const CellBox& box, const BuildScratch& scratch) {
    const int16_t* depth = scratch.depth;
    const int32_t* firstAt = scratch.firstAt;
    MeshVertex* vertices = mesh.mesh.vertices;
    int32_t t = 0;
    for (int32_t i = 0; i < mesh.faceRecordCount; ++i) {
        const FaceRecord& record = mesh.faceRecords[i];
        for (int bit = 0; bit < 6; ++bit) {
            if (!(record.faceMask & (1 << bit))) continue;
            int16_t shared[4];
            for (int c = 0; c < 4; ++c) shared[c] = depth[firstAt[t + c] >= 0 ? firstAt[t + c] : t + c];
            bool deep = (shared[0] | shared[1] | shared[2] | shared[3]) != 0;
            if (deep && record.code != Water) {
                const int* step = faceShapes[bit].step;
                deep = knownAt(record.cellX + box.minX + step[0], record.cellY + box.minY + step[1],
                               record.cellZ + box.minZ + step[2]) == Water;
            }
            if (deep) {
                for (int c = 0; c < 4; ++c) {
                    float factor = shared[c] >= 4 ? 0.0f : (float)(4 - shared[c]) / 4;
                    vertices[t + c].normal *= factor;
                }
            }
            t += 4;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Rebuild
// ---------------------------------------------------------------------------------------------------

void rebuildWorldMesh(WorldMesh& mesh, const Vector3& boxMin, const Vector3& boxMax) {
    CellBox box = {boxCorner(boxMin.x, worldSizeX), boxCorner(boxMin.y, worldHeight),
                   boxCorner(boxMin.z, worldSizeZ), boxCorner(boxMax.x, worldSizeX),
                   boxCorner(boxMax.y, worldHeight), boxCorner(boxMax.z, worldSizeZ)};

    std::free(mesh.faceRecords);
    mesh.faceRecords = (FaceRecord*)std::calloc(firstRecordSlots, sizeof(FaceRecord));
    mesh.faceRecordSlots = firstRecordSlots;
    mesh.faceRecordCount = 0;
    mesh.opaqueFaceCount = 0;

    int64_t faceTotal = 0;
    if (box.minX <= box.maxX && box.minY <= box.maxY && box.minZ <= box.maxZ) faceTotal = scanBox(mesh, box);
    // 32-bit index positions; beyond them (a box far larger than the view box) nothing is built.
    if (faceTotal > INT32_MAX / 6) {
        mesh.faceRecordCount = 0;
        faceTotal = 0;
    }
    allocateMesh(mesh.mesh, (int32_t)(4 * faceTotal), (int32_t)(6 * faceTotal));

    FaceRecord* records = mesh.faceRecords;
    int32_t last = mesh.faceRecordCount - 1;
    int32_t lastSolidOrWater = partitionToBack(records, last, last, Fog);
    if (mesh.hideFog) {
        mesh.faceRecordCount = lastSolidOrWater + 1;
        last = lastSolidOrWater;
        faceTotal = sumFaces(mesh, last, false);
        mesh.mesh.vertexHigh = (int32_t)(4 * faceTotal - 1);
        mesh.mesh.indexHigh = (int32_t)(6 * faceTotal - 1);
    }
    partitionToBack(records, last, lastSolidOrWater, Water);
    mesh.opaqueFaceCount = (int32_t)sumFaces(mesh, last, true);
    if (faceTotal == 0) return;

    const int spanX = box.maxX - box.minX, spanY = box.maxY - box.minY, spanZ = box.maxZ - box.minZ;
    const size_t vertexCount = (size_t)(4 * faceTotal);
    BuildScratch scratch = {};
    scratch.strideZ = spanY + 4;
    scratch.strideX = (spanZ + 4) * scratch.strideZ;
    scratch.lattice = (int32_t*)std::calloc((size_t)(spanX + 4) * scratch.strideX, sizeof(int32_t));
    scratch.firstAt = (int32_t*)std::malloc(vertexCount * sizeof(int32_t));
    scratch.firstEntries = (int32_t*)std::malloc(vertexCount * sizeof(int32_t));
    scratch.depth = (int16_t*)std::malloc(vertexCount * sizeof(int16_t));

    measureWaterDepth(mesh, box, scratch);
    emitFaces(mesh, scratch);
    if (mesh.smoothTerrain) smoothCorners(mesh, scratch);
    computeFaceNormals(mesh.mesh);
    if (scratch.deepest > 0) shadeDepth(mesh, box, scratch);

    std::free(scratch.depth);
    std::free(scratch.firstEntries);
    std::free(scratch.firstAt);
    std::free(scratch.lattice);
}
