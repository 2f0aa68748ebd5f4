// world/face_emission.h — the back half of a world-mesh build: the lattice of face corners, the
// smoothing of the terrain's corners, and every face's vertices and indices in their final form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/mesh.h"
#include "world/face_records.h"
#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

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

// One part of the emission: records firstRecord .. endRecord - 1, whose faces begin at firstFace.
// Vertices that take the fallback normal are left for after the join (their fallback triangle may lie
// in an earlier part), as pairs: vertex, then its depth, or -1 when its face is not darkened.
struct EmitPart {
    int32_t firstRecord, endRecord, firstFace;
    uint8_t* faceShades; // per face of the whole mesh: 1 + its depth level when it lies flat at its cell's
                         // corners with one normal for all four, else 0 (what merging fog faces needs)
    std::vector<int32_t> fallbacks;
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// One lattice point as marked by a record (`mark`) after those before it: the or of the
// carriesGeometry bits and the deeper of the two depths.
inline uint8_t mergePoint(uint8_t point, uint8_t mark) {
    const uint8_t depth = (point & depthBits) > (mark & depthBits) ? point & depthBits : mark & depthBits;
    return (uint8_t)((point | mark) & carriesGeometry) | depth;
}

// Marks the lattice for smoothing and depth with a part's records: every point a non-fog vertex lies at
// carries geometry (fog pulls no terrain corner), and a point's depth is the deepest record with a
// vertex there. A record marks each of its corners once, however many of its faces meet there. Marks
// merge in any order to the same point; the plane the part shares with the part before it goes to its
// side plane, merged after both are done, so that no two threads write one point.
void markLattice(const ScanPart& part, BuildScratch& scratch, bool hideFog);

// The tables of moveTo and around for a box; moveTo is the caller's to free. False (moveTo null) when
// its memory is not there.
bool makeSmoothing(Smoothing& smoothing, const CellBox& box, AllocationFaults* faults);

// The lattice points `at` .. end - 1 (flat offsets) of which neighbours carry geometry, for all points
// at once. The whole pass leaves out an x slab and a z column at either end of the lattice, so that
// every neighbour read stays inside. A point that carries no geometry itself gets the empty mask, which
// keeps its (fog) vertices in place. Points on the lattice's outer layer get meaningless masks; no
// vertex lies there.
void markNeighbours(const BuildScratch& scratch, uint8_t* neighbours, ptrdiff_t at, ptrdiff_t end);

// Emits four vertices and six indices per face of the part's records, in their final form, in one
// pass: positions smoothed when `smoothing` is given, the atlas tile of the record's code inset by
// 1/4096 of the texture on every side so that the neighbouring tiles never bleed in, normals, and the
// darkening under water. Normals that fall back to another triangle are left in part.fallbacks.
void emitFaces(WorldMesh& mesh, const BlockGrid& known, const BuildScratch& scratch,
               const Smoothing* smoothing, const CellBox& box, EmitPart& part);

// emitFaces' two forms, the same bytes: one component at a time, and with SSE2 byte vectors where the
// machine has them (the scalar form elsewhere). emitFaces runs the vector form.
void emitFacesScalar(WorldMesh& mesh, const BlockGrid& known, const BuildScratch& scratch,
                     const Smoothing* smoothing, const CellBox& box, EmitPart& part);
void emitFacesVector(WorldMesh& mesh, const BlockGrid& known, const BuildScratch& scratch,
                     const Smoothing* smoothing, const CellBox& box, EmitPart& part);

// The fallback normals the parts left, darkened as their faces are; every position is in place now.
void finishFallbacks(Mesh& mesh, const EmitPart& part);
