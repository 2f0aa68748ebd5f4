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

// The six lattice neighbours that smoothing averages over.
const int latticeSteps[6][3] = {{0, -1, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};

const int32_t firstRecordSlots = 20000;

struct CellBox {
    int minX, minY, minZ;
    int maxX, maxY, maxZ;
};

// The lattice of vertex positions of one build, shifted by (1, 1, 1) so that the smoothing neighbours
// of every vertex, one step outside the box's faces, are inside it too. Entry: first non-fog vertex
// at that point + 1, or 0.
struct LatticeMap {
    int32_t* entries;
    int sizeY;   // entries along y (fastest)
    int sizeZ;   // entries along z
};

} // namespace

// Rounds a corner to a cell and clamps it to 1..n, the range in which all six neighbours of every
// cell are inside the grid. NaN clamps to 1.
static int boxCorner(float v, int n) {
    if (!(v >= 1.0f)) return 1;
    if (v > (float)n) return n;
    return roundToCell(v);
}

static int bitCount(uint8_t mask) {
    int count = 0;
    for (; mask; mask &= (uint8_t)(mask - 1)) ++count;
    return count;
}

static uint8_t knownAt(int x, int y, int z) { return knownGrid.cells[cellOffset(knownGrid, x, y, z)]; }

static int32_t& latticeAt(LatticeMap& map, int x, int y, int z) {
    return map.entries[((ptrdiff_t)x * map.sizeZ + z) * map.sizeY + y];
}

// The lattice entry of a whole-numbered position, shifted by (1, 1, 1), plus an optional step.
static int32_t& latticeAtPosition(LatticeMap& map, const Vector3& p, const int* step = nullptr) {
    int x = (int)p.x + 1, y = (int)p.y + 1, z = (int)p.z + 1;
    if (step) x += step[0], y += step[1], z += step[2];
    return latticeAt(map, x, y, z);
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
// Build steps
// ---------------------------------------------------------------------------------------------------

// Grows a full record store: its last usable index doubles (19,999 -> 39,998 -> ...), new slots zeroed.
static void growRecords(WorldMesh& mesh) {
    int32_t slots = 2 * (mesh.faceRecordSlots - 1) + 1;
    mesh.faceRecords = (FaceRecord*)std::realloc(mesh.faceRecords, (size_t)slots * sizeof(FaceRecord));
    std::memset(mesh.faceRecords + mesh.faceRecordSlots, 0,
                (size_t)(slots - mesh.faceRecordSlots) * sizeof(FaceRecord));
    mesh.faceRecordSlots = slots;
}

// Scans the box x outermost, z innermost, and stores a record for every non-air cell with a visible
// face. Returns the face total.
static int64_t scanBox(WorldMesh& mesh, const CellBox& box) {
    const ptrdiff_t sx = knownGrid.strideX, sz = knownGrid.strideZ;
    int64_t faceTotal = 0;
    for (int x = box.minX; x <= box.maxX; ++x) {
        for (int y = box.minY; y <= box.maxY; ++y) {
            for (int z = box.minZ; z <= box.maxZ; ++z) {
                const uint8_t* cell = knownGrid.cells + cellOffset(knownGrid, x, y, z);
                uint8_t code = *cell;
                if (code == Air) continue;
                // The box's bottom layer gets no side face of its own: what shows below it is what
                // the cell under it allows.
                uint8_t mask = 0;
                if (x == box.minX) mask |= FaceMinusX;
                if (x == box.maxX) mask |= FacePlusX;
                if (y == box.maxY) mask |= FacePlusY;
                if (z == box.minZ) mask |= FaceMinusZ;
                if (z == box.maxZ) mask |= FacePlusZ;
                auto shows = [code](uint8_t next) { return next != code && !blockSolid[next]; };
                if (shows(cell[-1])) mask |= FaceMinusY;
                if (shows(cell[1])) mask |= FacePlusY;
                if (shows(cell[-sx])) mask |= FaceMinusX;
                if (shows(cell[sx])) mask |= FacePlusX;
                if (shows(cell[-sz])) mask |= FaceMinusZ;
                if (shows(cell[sz])) mask |= FacePlusZ;
                if (mask == 0) continue;

                FaceRecord& record = mesh.faceRecords[mesh.faceRecordCount];
                record.cellX = x - box.minX;
                record.cellY = y - box.minY;
                record.cellZ = z - box.minZ;
                record.waterDepth = 0;
                record.code = code;
                record.faceMask = mask;
                record.faceCount = (int8_t)bitCount(mask);
                faceTotal += record.faceCount;
                if (++mesh.faceRecordCount == mesh.faceRecordSlots) growRecords(mesh);
            }
        }
    }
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

static int64_t sumFaces(const WorldMesh& mesh, int32_t from, int32_t to, bool stopAtTranslucent) {
    int64_t total = 0;
    for (int32_t i = from; i <= to; ++i) {
        const FaceRecord& record = mesh.faceRecords[i];
        if (stopAtTranslucent && (record.code == Water || record.code == Fog)) break;
        total += record.faceCount;
    }
    return total;
}

// Emits four vertices and six indices per face with the atlas tile of the record's code, inset by
// 1/4096 of the texture on every side so that the neighbouring tiles never bleed in.
static void emitFaces(WorldMesh& mesh) {
    const float inLow = 1.0f / 4096, inHigh = 255.0f / 4096;
    MeshVertex* vertex = mesh.mesh.vertices;
    uint32_t* index = mesh.mesh.indices;
    uint32_t r = 0;
    for (int32_t i = 0; i < mesh.faceRecordCount; ++i) {
        const FaceRecord& record = mesh.faceRecords[i];
        float uBase = (float)(record.code % 16) / 16;
        float vBase = 1.0f - (float)(record.code / 16) / 16 - 1.0f / 16;
        const float us[4] = {uBase + inLow, uBase + inLow, uBase + inHigh, uBase + inHigh};
        const float vs[4] = {vBase + inLow, vBase + inHigh, vBase + inHigh, vBase + inLow};
        for (int bit = 0; bit < 6; ++bit) {
            if (!(record.faceMask & (1 << bit))) continue;
            const FaceShape& shape = faceShapes[bit];
            for (int c = 0; c < 4; ++c) {
                vertex[c].position = Vector3((float)(record.cellX + shape.corner[c][0]),
                                             (float)(record.cellY + shape.corner[c][1]),
                                             (float)(record.cellZ + shape.corner[c][2]));
                vertex[c].u = us[c];
                vertex[c].v = vs[c];
            }
            uint32_t second = shape.cornersForward ? r + 1 : r + 2;
            uint32_t third = shape.cornersForward ? r + 2 : r + 1;
            uint32_t fifth = shape.cornersForward ? r + 2 : r + 3;
            uint32_t sixth = shape.cornersForward ? r + 3 : r + 2;
            index[0] = r, index[1] = second, index[2] = third;
            index[3] = r, index[4] = fifth, index[5] = sixth;
            vertex += 4;
            index += 6;
            r += 4;
        }
    }
}

// Registers the first non-fog vertex at every lattice point; fog vertices are counted but never
// registered, so fog neither pulls terrain corners nor shares their depth as a source.
static void fillLattice(const WorldMesh& mesh, LatticeMap& map) {
    int32_t t = 0;
    for (int32_t i = 0; i < mesh.faceRecordCount; ++i) {
        const FaceRecord& record = mesh.faceRecords[i];
        int32_t vertexCount = 4 * record.faceCount;
        if (record.code != Fog) {
            for (int32_t k = 0; k < vertexCount; ++k) {
                int32_t& entry = latticeAtPosition(map, mesh.mesh.vertices[t + k].position);
                if (entry == 0) entry = t + k + 1;
            }
        }
        t += vertexCount;
    }
}

static void measureWaterDepth(WorldMesh& mesh, const CellBox& box) {
    for (int32_t i = 0; i < mesh.faceRecordCount; ++i) {
        FaceRecord& record = mesh.faceRecords[i];
        int x = record.cellX + box.minX, z = record.cellZ + box.minZ;
        int16_t depth = 0;
        // Bounded by the grid's top ring, which a test world may fill with water.
        for (int y = record.cellY + box.minY + 1; y <= worldHeight + 1 && knownAt(x, y, z) == Water; ++y)
            ++depth;
        record.waterDepth = depth;
    }
}

// Per-vertex water depth: the deepest record at each lattice point, but only on faces that are water
// or that face water; every other face is lit in full.
static void shareVertexDepth(const WorldMesh& mesh, const CellBox& box, LatticeMap& map, int16_t* depth) {
    const MeshVertex* vertices = mesh.mesh.vertices;
    const int32_t vertexCount = mesh.mesh.vertexHigh + 1;
    int32_t t = 0;
    for (int32_t i = 0; i < mesh.faceRecordCount; ++i) {
        const FaceRecord& record = mesh.faceRecords[i];
        for (int32_t k = 0; k < 4 * record.faceCount; ++k) depth[t++] = record.waterDepth;
    }
    for (int32_t v = 0; v < vertexCount; ++v) {
        int32_t q = latticeAtPosition(map, vertices[v].position) - 1;
        if (q >= 0 && depth[v] > depth[q]) depth[q] = depth[v];
    }
    for (int32_t v = 0; v < vertexCount; ++v) {
        int32_t q = latticeAtPosition(map, vertices[v].position) - 1;
        if (q >= 0) depth[v] = depth[q];
    }
    t = 0;
    for (int32_t i = 0; i < mesh.faceRecordCount; ++i) {
        const FaceRecord& record = mesh.faceRecords[i];
        int x = record.cellX + box.minX, y = record.cellY + box.minY, z = record.cellZ + box.minZ;
        for (int bit = 0; bit < 6; ++bit) {
            if (!(record.faceMask & (1 << bit))) continue;
            const int* step = faceShapes[bit].step;
            if (record.code != Water && knownAt(x + step[0], y + step[1], z + step[2]) != Water)
                for (int c = 0; c < 4; ++c) depth[t + c] = 0;
            t += 4;
        }
    }
}

// Moves every corner half-way towards the mean of the lattice points around it that carry geometry.
// Only the first vertex at a point computes; the others copy it (it has a lower number, so it is
// already moved), which keeps the surface closed. A flat surface point has its four in-plane
// neighbours and stays put.
static void smoothCorners(WorldMesh& mesh, LatticeMap& map) {
    MeshVertex* vertices = mesh.mesh.vertices;
    for (int32_t t = 0; t <= mesh.mesh.vertexHigh; ++t) {
        Vector3 p = vertices[t].position;   // still whole-numbered: only lower vertices have moved
        int32_t first = latticeAtPosition(map, p);
        if (first == t + 1) {
            Vector3 sum;
            int count = 0;
            for (const int* step : latticeSteps) {
                if (latticeAtPosition(map, p, step) > 0) {
                    sum += p + Vector3((float)step[0], (float)step[1], (float)step[2]);
                    ++count;
                }
            }
            Vector3 mean = count > 0 ? sum / (float)count : p;
            vertices[t].position = (p + mean) / 2.0f;
        } else if (first > 0) {
            vertices[t].position = vertices[first - 1].position;
        }
    }
}

// With lighting on and normals not renormalised, a shorter normal is a darker surface: depth 0..4
// gives the factors 1, 0.75, 0.5, 0.25, 0.
static void shadeDepth(WorldMesh& mesh, const int16_t* depth) {
    for (int32_t t = 0; t <= mesh.mesh.vertexHigh; ++t) {
        float factor = depth[t] >= 4 ? 0.0f : (float)(4 - depth[t]) / 4;
        mesh.mesh.vertices[t].normal *= factor;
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
        faceTotal = sumFaces(mesh, 0, last, false);
        mesh.mesh.vertexHigh = (int32_t)(4 * faceTotal - 1);
        mesh.mesh.indexHigh = (int32_t)(6 * faceTotal - 1);
    }
    partitionToBack(records, last, lastSolidOrWater, Water);
    mesh.opaqueFaceCount = (int32_t)sumFaces(mesh, 0, last, true);
    if (faceTotal == 0) return;

    emitFaces(mesh);

    const int spanX = box.maxX - box.minX, spanY = box.maxY - box.minY, spanZ = box.maxZ - box.minZ;
    LatticeMap map = {nullptr, spanY + 4, spanZ + 4};
    map.entries = (int32_t*)std::calloc((size_t)(spanX + 4) * map.sizeZ * map.sizeY, sizeof(int32_t));
    int16_t* depth = (int16_t*)std::calloc((size_t)(mesh.mesh.vertexHigh + 1), sizeof(int16_t));

    fillLattice(mesh, map);
    measureWaterDepth(mesh, box);
    shareVertexDepth(mesh, box, map, depth);
    if (mesh.smoothTerrain) smoothCorners(mesh, map);
    computeNormals(mesh.mesh);
    shadeDepth(mesh, depth);

    std::free(depth);
    std::free(map.entries);
}
