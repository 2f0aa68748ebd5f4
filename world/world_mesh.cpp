// world/world_mesh.cpp — the world mesh's life, and a build of the view box in parts: records, then
// the lattice and smoothing, then emission.
#include "world/world_mesh.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>


#include "world/face_emission.h"
#include "world/face_records.h"
#include "world/grid.h"
#include "world/part_runner.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

WorldMesh worldMesh = {{nullptr, -1, nullptr, -1}, nullptr, 0, 0, 0, -1, 0};
int32_t worldMeshThreads = 0;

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
// Rebuild
// ---------------------------------------------------------------------------------------------------

// Rounds a corner to a cell and clamps it to 1..n, the range in which all six neighbours of every
// cell are inside the grid. NaN clamps to 1.
static int boxCorner(float v, int n) {
    if (!(v >= 1.0f)) return 1;
    if (v > (float)n) return n;
    return roundToCell(v);
}

// Parts a build of `cells` cells is cut into: worldMeshThreads when set, else one for a small box and up
// to eight on a machine with the cores to run them side by side (fewer where the process is pinned to
// fewer).
static int buildParts(int64_t cells) {
    if (worldMeshThreads > 0) return std::min(worldMeshThreads, maxParts);
    if (cells < 16384) return 1;
    return std::max(1, std::min(usableCores(), 8));
}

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
    PartRunWindow stages;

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
