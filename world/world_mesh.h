// world/world_mesh.h — the visible faces of the known world inside the view box, as one mesh.
//
// Built from a world's knownGrid and blockSolid only. Layout of a build: the records of every code but
// Border, Water and Fog, then the Border records (the unexplored: every cell nobody has seen), then the
// Water records, then (unless hideFog) the Fog records; within a record its faces in the order -x, +x,
// -y, +y, -z, +z. Face k owns vertices 4k..4k+3 and index slots 6k..6k+5, so the first opaqueFaceCount
// faces can be drawn in one call, the unexplored ones in another, and the water and fog faces in a third
// one. Positions
// are in cells relative to the box's min corner, the frame of the camera and of all 3-D drawing.
#pragma once

#include <cstdint>

#include "geometry/vector3.h"
#include "render/mesh.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// Face bits of FaceRecord::faceMask, in emission order.
enum FaceBit : uint8_t {
    FaceMinusX = 1,
    FacePlusX = 2,
    FaceMinusY = 4, // below
    FacePlusY = 8,  // above
    FaceMinusZ = 16,
    FacePlusZ = 32,
};

// One cell of the view box that shows at least one face.
struct FaceRecord {
    int32_t cellX;      // cell x minus the box's min x
    int32_t cellY;      // cell y minus the box's min y
    int32_t cellZ;      // cell z minus the box's min z
    int16_t waterDepth; // Water cells directly above the cell in knownGrid
    uint8_t code;       // the cell's block code in knownGrid
    uint8_t faceMask;   // FaceBit set of the visible faces
    int8_t faceCount;   // bits set in faceMask, 1..6
};

struct WorldMeshScratch; // a build's working memory (world/world_mesh_scratch.h)
struct World;            // sim/grid.h

// How a build is run. The mesh comes out the same bits whatever they are; the game leaves them all 0.
struct WorldMeshBuildOptions {
    int32_t parts;            // parts a rebuild is cut into, run side by side on helper threads (at most
                              // one thread per core): 0 picks by the box and the machine
    int32_t scalarEmission;   // truth value: emit the faces one component at a time instead of with byte
                              // vectors (the two forms give the same bytes, which the tests hold them to)
    AllocationFaults* faults; // planned allocation failures, for tests of the out-of-memory paths; null
    int32_t skipFogQuads;     // truth value: build no fog quads, so the fog is drawn from its faces; for
                              // benchmarks that time the faces alone, as the build made them before quads
};

struct WorldMesh {
    Mesh mesh;                 // 4 vertices and 6 indices per face, in drawing order
    FaceRecord* faceRecords;   // the records of the last build, in drawing order; owned
    int32_t faceRecordCount;   // records in use
    int32_t faceRecordSlots;   // records allocated (the store only grows during a build)
    int32_t opaqueFaceCount;   // faces of the leading group that is neither Border, Water nor Fog
    int32_t unexploredFaceCount; // faces of the Border group right after it
    int32_t smoothTerrain;     // truth value: round off the blocky corners
    int32_t hideFog;           // truth value: leave the Fog faces out
    int32_t fogFaceCount;      // faces of the trailing Fog group (0 with hideFog)
    Mesh fogQuads;             // the fog faces merged into larger flat quads, drawn in place of that group;
                               // empty when there is no fog or it could not be built
    WorldMeshScratch* scratch; // owned; kept from build to build, null until the first build
    WorldMeshBuildOptions build; // all 0 after constructWorldMesh
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Empty mesh, no records, smoothTerrain -1 (on) and hideFog off, build options all 0.
void constructWorldMesh(WorldMesh& mesh);

// Frees the records and the geometry; the flags are kept.
void destroyWorldMesh(WorldMesh& mesh);

// Replaces records, vertices, indices, opaqueFaceCount, unexploredFaceCount, fogFaceCount and fogQuads with
// the visible faces of world.knownGrid in the box boxMin..boxMax (both corners included, rounded to whole
// cells); keeps the flags. Corners are clamped to 1..n per axis, so every neighbour read stays inside the
// grid; a box with min above max on any axis, or with no visible face, gives an empty mesh; so do an absent
// known grid (as a refused world size leaves it), one not laid out for the world's sizes, and a world with an
// axis of size 0. Large boxes are built in parts on helper threads (see WorldMeshBuildOptions::parts),
// all joined before it returns. When memory runs out
// the mesh is left empty (no records, no geometry) and valid. One build of a mesh at a time: its
// working memory is the mesh's own.
void rebuildWorldMesh(WorldMesh& mesh, const World& world, const Vector3& boxMin, const Vector3& boxMax);
