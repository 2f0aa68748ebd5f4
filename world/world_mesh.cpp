// world/world_mesh.cpp — the world mesh's life, and a build of the view box in named stages: plan, copy,
// scan, join, order, smooth, emit, and the fog quads drawn in place of the fog faces.
#include "world/world_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "sim/core_count.h"
#include "sim/grid.h"
#include "world/face_emission.h"
#include "world/face_records.h"
#include "world/fog_quads.h"
#include "world/part_runner.h"
#include "world/world_mesh_scratch.h"

// ---------------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------------

void constructWorldMesh(WorldMesh& mesh) {
    constructMesh(mesh.mesh);
    mesh.faceRecords = nullptr;
    mesh.faceRecordCount = 0;
    mesh.faceRecordSlots = 0;
    mesh.opaqueFaceCount = 0;
    mesh.unexploredFaceCount = 0;
    mesh.smoothTerrain = -1;
    mesh.hideFog = 0;
    mesh.fogFaceCount = 0;
    constructMesh(mesh.fogQuads);
    mesh.scratch = nullptr;
    mesh.build = WorldMeshBuildOptions{};
}

// The records and both meshes; the flags and the scratch stay.
static void clearBuild(WorldMesh& mesh) {
    std::free(mesh.faceRecords);
    mesh.faceRecords = nullptr;
    mesh.faceRecordCount = 0;
    mesh.faceRecordSlots = 0;
    mesh.opaqueFaceCount = 0;
    mesh.unexploredFaceCount = 0;
    mesh.fogFaceCount = 0;
    destroyMesh(mesh.mesh);
    destroyMesh(mesh.fogQuads);
}

void destroyWorldMesh(WorldMesh& mesh) {
    clearBuild(mesh);
    freeWorldMeshScratch(mesh.scratch);
    mesh.scratch = nullptr;
}

void freeWorldMeshScratch(WorldMeshScratch* scratch) {
    if (!scratch) return;
    freeKept(scratch->masks);
    freeKept(scratch->points);
    freeKept(scratch->neighbours);
    freeKept(scratch->sidePlanes);
    freeKept(scratch->knownBox);
    freeKept(scratch->faceShades);
    for (PartRecords& part : scratch->partRecords) std::free(part.records);
    freeKept(scratch->fog.shade);
    freeKept(scratch->fog.faceAt);
    freeKept(scratch->fog.faces);
    freeKept(scratch->fog.quads);
    freeKept(scratch->fog.planeEnds);
    std::free(scratch);
}

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

namespace {

// What a build works on: the grid and the box, how it is cut into parts, and the flags it reads.
struct BuildPlan {
    const BlockGrid* known; // the box's columns decoded from the known world: see copyKnownBox
    CellBox knownBox;       // the box in the cells of `known`
    AllocationFaults* faults;
    CellBox box;    // the box in the world's cells
    int nx, ny, nz; // box cells per axis
    int parts;      // parts of the emission (and of the smoothing's neighbour marks)
    int scanParts;  // parts of the scan: whole x slabs each, so at most nx
    bool hideFog, smooth;
};

// The scan's parts and what their join adds up to.
struct ScanResult {
    ScanPart parts[maxParts];
    int64_t firstRecord[maxParts]; // where each part's records begin in the joined store
    int64_t recordCount, faceTotal, fogFaces, opaqueFaces;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Plan
// ---------------------------------------------------------------------------------------------------

// Rounds a corner to a cell (to nearest, halves to even) and clamps it to 1..n, the range in which all
// six neighbours of every cell are inside the grid. NaN clamps to 1.
static int boxCorner(float v, int n) {
    if (!(v >= 1.0f)) return 1;
    if (v > (float)n) return n;
    return (int)std::nearbyint(v);
}

// Parts a build of `cells` cells is cut into: `asked` when above 0, else one for a small box and up to
// eight where the process has the cores to run them side by side.
static int buildParts(int32_t asked, int64_t cells) {
    if (asked > 0) return std::min(asked, maxParts);
    if (cells < 16384) return 1;
    return std::max(1, std::min(usableCoreCount(), 8));
}

// False when the box holds no cell to build (or the world none): the mesh stays empty. A world axis of
// size 0 has no cell whose six neighbours are all inside the grid.
static bool planBuild(const WorldMesh& mesh, const World& world, const Vector3& boxMin, const Vector3& boxMax,
                      BuildPlan& plan) {
    if (!gridFitsWorld(world, world.knownGrid) || world.sizeX < 1 || world.sizeZ < 1 || world.height < 1)
        return false;
    plan.known = nullptr;
    plan.faults = mesh.build.faults;
    plan.box = {boxCorner(boxMin.x, world.sizeX),  boxCorner(boxMin.y, world.height),
                boxCorner(boxMin.z, world.sizeZ),  boxCorner(boxMax.x, world.sizeX),
                boxCorner(boxMax.y, world.height), boxCorner(boxMax.z, world.sizeZ)};
    const CellBox& box = plan.box;
    if (box.minX > box.maxX || box.minY > box.maxY || box.minZ > box.maxZ) return false;
    plan.nx = box.maxX - box.minX + 1, plan.ny = box.maxY - box.minY + 1, plan.nz = box.maxZ - box.minZ + 1;
    plan.parts = buildParts(mesh.build.parts, (int64_t)plan.nx * plan.ny * plan.nz);
    plan.scanParts = std::min(plan.parts, plan.nx);
    plan.hideFog = mesh.hideFog != 0;
    plan.smooth = mesh.smoothTerrain != 0;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Copy
// ---------------------------------------------------------------------------------------------------

// The box's columns and the ring of columns around them, whole in y, decoded from the known world's
// stored form (see knownAt) into a small grid of their own, which every later stage reads. In it the box
// starts at 1 in x and z and keeps its y, so that, as in the world, the neighbours of its cells are
// inside the copy and the water above a cell can be followed to the top. False when memory runs out.
static bool copyKnownBox(const World& world, BuildPlan& plan, WorldMeshScratch& scratch, BlockGrid& copy) {
    const CellBox& box = plan.box;
    const ptrdiff_t strideZ = (ptrdiff_t)world.height + 2, strideX = (ptrdiff_t)(plan.nz + 2) * strideZ;
    const size_t bytes = (size_t)(plan.nx + 2) * (size_t)strideX;
    uint8_t* cells = (uint8_t*)keptRoom(scratch.knownBox, bytes, plan.faults);
    if (!cells) return false;
    copy = {cells, strideX, strideZ, bytes, 0};
    const int planes = plan.nx + 2, parts = std::min(plan.scanParts, planes);
    runParts(parts, [&](int p) {
        const int first = planes * p / parts, end = planes * (p + 1) / parts;
        if (first < end)
            readKnownColumns(world, box.minX - 1 + first, box.minX - 2 + end, box.minZ - 1, box.maxZ + 1,
                             cells + first * strideX);
    });
    plan.known = &copy;
    plan.knownBox = {1, box.minY, 1, plan.nx, box.maxY, plan.nz};
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Scan
// ---------------------------------------------------------------------------------------------------

// The front half in parts of whole x slabs: masks, records, water depth and lattice marks. False when
// memory runs out.
static bool scanBox(const BuildPlan& plan, WorldMeshScratch& scratch, BuildScratch& lattice,
                    ScanResult& scan) {
    const int nx = plan.nx, ny = plan.ny, nz = plan.nz;
    lattice.strideZ = ny + 3;
    lattice.strideX = (nz + 3) * lattice.strideZ;
    const size_t latticeSize = (size_t)(nx + 3) * lattice.strideX;
    lattice.points = (uint8_t*)keptRoom(scratch.points, latticeSize, plan.faults);
    uint8_t* masks = (uint8_t*)keptRoom(scratch.masks, (size_t)nx * ny * nz, plan.faults);
    uint8_t* sidePlanes =
        (uint8_t*)keptRoom(scratch.sidePlanes, (size_t)plan.scanParts * lattice.strideX, plan.faults);
    if (!lattice.points || !masks || !sidePlanes) return false;
    std::memset(lattice.points, 0, latticeSize);
    std::memset(sidePlanes, 0, (size_t)plan.scanParts * lattice.strideX);
    for (int p = 0; p < plan.scanParts; ++p) {
        ScanPart& part = scan.parts[p];
        part = ScanPart{};
        part.x0 = (int)((int64_t)nx * p / plan.scanParts);
        part.x1 = (int)((int64_t)nx * (p + 1) / plan.scanParts);
        part.records = scratch.partRecords[p].records;
        part.room = scratch.partRecords[p].room;
        part.sidePlane = p > 0 ? sidePlanes + p * lattice.strideX : nullptr;
        part.faults = plan.faults;
    }
    runParts(plan.scanParts, [&](int p) {
        ScanPart& part = scan.parts[p];
        maskBox(*plan.known, plan.knownBox, part.x0, part.x1, masks, plan.faults);
        scanSlabs(*plan.known, plan.knownBox, masks, part);
        measureWaterDepth(*plan.known, plan.knownBox, part, plan.hideFog);
        markLattice(part, lattice, plan.hideFog);
    });
    bool complete = true;
    for (int p = 0; p < plan.scanParts; ++p) {
        scratch.partRecords[p] = PartRecords{scan.parts[p].records, scan.parts[p].room};
        complete = complete && !scan.parts[p].outOfMemory;
    }
    return complete;
}

// ---------------------------------------------------------------------------------------------------
// Join
// ---------------------------------------------------------------------------------------------------

// The parts' records in part order, into a store of the size keeping them one by one would have grown,
// and their side planes merged into the lattice. False when memory runs out.
static bool joinParts(WorldMesh& mesh, const BuildPlan& plan, BuildScratch& lattice, ScanResult& scan) {
    scan.recordCount = scan.faceTotal = scan.fogFaces = scan.opaqueFaces = 0;
    lattice.deepest = 0;
    for (int p = 0; p < plan.scanParts; ++p) {
        const ScanPart& part = scan.parts[p];
        scan.firstRecord[p] = scan.recordCount;
        scan.recordCount += part.count;
        scan.faceTotal += part.faceTotal;
        scan.fogFaces += part.fogFaces;
        scan.opaqueFaces += part.opaqueFaces;
        lattice.deepest = std::max(lattice.deepest, part.deepest);
    }
    // 32-bit index positions; beyond them (a box far larger than the view box) nothing is built.
    if (scan.faceTotal > INT32_MAX / 6)
        scan.recordCount = scan.faceTotal = scan.fogFaces = scan.opaqueFaces = 0;
    const int64_t slots = recordSlots(scan.recordCount);
    // The slots past the records are never read, and left unwritten: about 2 MB in the view box that
    // need not be backed by memory.
    mesh.faceRecords = (FaceRecord*)meshMalloc((size_t)slots * sizeof(FaceRecord), plan.faults);
    if (!mesh.faceRecords) return false;
    mesh.faceRecordSlots = (int32_t)slots;
    mesh.faceRecordCount = (int32_t)scan.recordCount;
    runParts(plan.scanParts, [&](int p) {
        const ScanPart& part = scan.parts[p];
        if (scan.recordCount > 0)
            std::memcpy(mesh.faceRecords + scan.firstRecord[p], part.records,
                        (size_t)part.count * sizeof(FaceRecord));
        if (part.sidePlane) {
            uint8_t* plane = lattice.points + (part.x0 + 1) * lattice.strideX;
            for (ptrdiff_t k = 0; k < lattice.strideX; ++k)
                plane[k] = mergePoint(plane[k], part.sidePlane[k]);
        }
    });
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Order
// ---------------------------------------------------------------------------------------------------

// Every record of a code moves behind the others, so the opaque group holds exactly the records that are
// neither Border, Water nor Fog, and the unexplored group the Border ones; with hideFog the Fog records
// are dropped.
static void orderRecords(WorldMesh& mesh, const BuildPlan& plan, ScanResult& scan) {
    FaceRecord* records = mesh.faceRecords;
    int32_t last = mesh.faceRecordCount - 1;
    const int32_t lastSolidOrWater = partitionToBack(records, last, last, Fog);
    if (plan.hideFog) {
        mesh.faceRecordCount = lastSolidOrWater + 1;
        last = lastSolidOrWater;
        scan.faceTotal -= scan.fogFaces;
        scan.fogFaces = 0;
    }
    const int32_t lastSolid = partitionToBack(records, last, lastSolidOrWater, Water);
    const int32_t lastExplored = partitionToBack(records, lastSolid, lastSolid, Border);
    int64_t unexploredFaces = 0;
    for (int32_t i = lastExplored + 1; i <= lastSolid; ++i) unexploredFaces += records[i].faceCount;
    mesh.opaqueFaceCount = (int32_t)(scan.opaqueFaces - unexploredFaces);
    mesh.unexploredFaceCount = (int32_t)unexploredFaces;
    mesh.fogFaceCount = (int32_t)scan.fogFaces;
}

// ---------------------------------------------------------------------------------------------------
// Smooth
// ---------------------------------------------------------------------------------------------------

// The smoothing tables and, per lattice point, which neighbours carry geometry. False when memory runs
// out (moveTo is then null).
static bool smoothCorners(const BuildPlan& plan, WorldMeshScratch& scratch, const BuildScratch& lattice,
                          Smoothing& smoothing) {
    const size_t latticeSize = (size_t)(plan.nx + 3) * lattice.strideX;
    smoothing.neighbours = (uint8_t*)keptRoom(scratch.neighbours, latticeSize, plan.faults);
    if (!smoothing.neighbours || !makeSmoothing(smoothing, plan.box, plan.faults)) return false;
    const ptrdiff_t from = lattice.strideX + lattice.strideZ, to = (ptrdiff_t)latticeSize - from;
    const int parts = plan.parts;
    runParts(parts, [&](int p) {
        markNeighbours(lattice, smoothing.neighbours, from + (to - from) * p / parts,
                       from + (to - from) * (p + 1) / parts);
    });
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Emit
// ---------------------------------------------------------------------------------------------------

// Vertices and indices of every face, in parts of whole records with about equal face counts. The arrays
// are sized for the faces that are drawn and not zeroed: emitFaces writes every byte of both. False
// when memory runs out.
static bool emitMesh(WorldMesh& mesh, const BuildPlan& plan, const BuildScratch& lattice,
                     const Smoothing* smoothing, int64_t faceTotal, uint8_t* faceShades) {
    if (faceTotal == 0) return true;
    if (!faceShades ||
        !allocateMeshUnfilled(mesh.mesh, (int32_t)(4 * faceTotal), (int32_t)(6 * faceTotal), plan.faults))
        return false;
    EmitPart emit[maxParts];
    const int parts = plan.parts;
    for (int32_t i = 0, p = 0, face = 0; p < parts; ++p) {
        EmitPart& part = emit[p];
        part.firstRecord = i;
        part.firstFace = face;
        const int64_t endFace = faceTotal * (p + 1) / parts;
        while (i < mesh.faceRecordCount && face < endFace) face += mesh.faceRecords[i++].faceCount;
        part.endRecord = i;
        part.faceShades = faceShades;
    }
    const auto emitPart = mesh.build.scalarEmission ? emitFacesScalar : emitFaces;
    runParts(parts, [&](int p) { emitPart(mesh, *plan.known, lattice, smoothing, plan.knownBox, emit[p]); });
    for (int p = 0; p < parts; ++p) finishFallbacks(mesh.mesh, emit[p]);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Rebuild
// ---------------------------------------------------------------------------------------------------

// The stages in order; false when memory ran out on the way. The front half runs in parts of whole x
// slabs, the emission in parts of whole records; both are joined in order, so the result is the same
// bits however many parts there are.
static bool buildStages(WorldMesh& mesh, const World& world, BuildPlan& plan, WorldMeshScratch& scratch) {
    PartRunWindow stages;
    BlockGrid knownCopy;
    BuildScratch lattice = {};
    ScanResult scan;
    if (!copyKnownBox(world, plan, scratch, knownCopy) || !scanBox(plan, scratch, lattice, scan) ||
        !joinParts(mesh, plan, lattice, scan))
        return false;
    orderRecords(mesh, plan, scan);
    Smoothing smoothing = {};
    const bool smoothed = plan.smooth && scan.faceTotal > 0;
    bool built = !smoothed || smoothCorners(plan, scratch, lattice, smoothing);
    uint8_t* faceShades =
        (uint8_t*)keptRoom(scratch.faceShades, (size_t)std::max<int64_t>(scan.faceTotal, 1), plan.faults);
    built =
        built && emitMesh(mesh, plan, lattice, smoothed ? &smoothing : nullptr, scan.faceTotal, faceShades);
    std::free(smoothing.moveTo);
    // Without its quads the fog is drawn from its faces in the mesh.
    if (built && !mesh.build.skipFogQuads)
        buildFogQuads(mesh, mesh.fogFaceCount, faceShades, scratch.fog, plan.nx, plan.ny, plan.nz, plan.parts,
                      mesh.fogQuads, plan.faults);
    return built;
}

void rebuildWorldMesh(WorldMesh& mesh, const World& world, const Vector3& boxMin, const Vector3& boxMax) {
    clearBuild(mesh);
    BuildPlan plan;
    if (!planBuild(mesh, world, boxMin, boxMax, plan)) {
        mesh.faceRecords = (FaceRecord*)meshCalloc(firstRecordSlots, sizeof(FaceRecord), mesh.build.faults);
        mesh.faceRecordSlots = mesh.faceRecords ? firstRecordSlots : 0;
        return;
    }
    if (!mesh.scratch)
        mesh.scratch = (WorldMeshScratch*)meshCalloc(1, sizeof(WorldMeshScratch), mesh.build.faults);
    bool built = false;
    try {
        built = mesh.scratch && buildStages(mesh, world, plan, *mesh.scratch);
    } catch (const std::bad_alloc&) { // from the emission's fallback lists
    }
    if (!built) clearBuild(mesh);
}
