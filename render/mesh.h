// render/mesh.h — the indexed triangle container: interleaved vertices, 32-bit indices, one draw call.
//
// Invariants the operations rely on (and the builders keep): vertexHigh + 1 vertices, indexHigh + 1
// indices, a multiple of 3, and every index entry within 0..vertexHigh.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "geometry/vector3.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// Handed to GL as one interleaved array with a stride of 32 bytes: the layout is fixed.
struct MeshVertex {
    Vector3 position;
    Vector3 normal; // unit length after computeNormals (shorter where the world mesh shades depth)
    float u;        // texture s
    float v;        // texture t
};

static_assert(sizeof(MeshVertex) == 32, "MeshVertex is a 32-byte interleaved GL vertex");
static_assert(offsetof(MeshVertex, position) == 0, "position at byte 0");
static_assert(offsetof(MeshVertex, normal) == 12, "normal at byte 12");
static_assert(offsetof(MeshVertex, u) == 24, "u at byte 24");
static_assert(offsetof(MeshVertex, v) == 28, "v at byte 28");
static_assert(std::is_trivially_copyable<MeshVertex>::value, "vertex arrays are zero-allocated and memcpy'd");

// Vertices whose normals computeQuadNormals has left for fallbackNormal.
struct DeferredNormals {
    int32_t* vertices; // room for 4 per quad of the call
    int32_t count;     // listed so far
};

// Planned allocation failures, for tests of the out-of-memory paths; a caller passes it down to the
// allocations it wants to fail. failAfter n >= 0 makes the allocation after the next n that are handed
// this record fail, once (failAfter then returns to -1); -1: none fails on purpose. Threads of one build
// may count it down together.
struct AllocationFaults {
    std::atomic<int32_t> failAfter{-1}; // allocations left before the failing one; -1: none planned
};

struct Mesh {
    MeshVertex* vertices; // owned; null when empty
    int32_t vertexHigh;   // vertex count - 1; -1 when empty
    uint32_t* indices;    // owned; three per triangle, counter-clockwise seen from the front; null when empty
    int32_t indexHigh;    // index count - 1; -1 when empty
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The C allocator's calls, for meshes and the builds that fill them: null when the memory is not there
// or `faults` plans this one to fail (meshRealloc then leaves the block as it was). faults may be null.
void* meshMalloc(size_t bytes, AllocationFaults* faults);
void* meshCalloc(size_t count, size_t size, AllocationFaults* faults);
void* meshRealloc(void* block, size_t bytes, AllocationFaults* faults);

// Empty mesh: no arrays, both highs -1.
void constructMesh(Mesh& mesh);

// Frees both arrays and returns the mesh to the empty state.
void destroyMesh(Mesh& mesh);

// Replaces both arrays by zero-filled ones of vertexCount vertices and indexCount indices (either may be
// 0). False, with the mesh left empty, when either array cannot be had.
bool allocateMesh(Mesh& mesh, int32_t vertexCount, int32_t indexCount, AllocationFaults* faults = nullptr);

// Replaces both arrays by uninitialised ones of vertexCount and indexCount (both above 0), for a builder
// that writes every byte. False, with the mesh left empty, when either cannot be had.
bool allocateMeshUnfilled(Mesh& mesh, int32_t vertexCount, int32_t indexCount,
                          AllocationFaults* faults = nullptr);

// Replaces the mesh by a closed cylinder about the z axis from zFrom to zTo: `rings` rings of `segments`
// vertices (ring r at vertices r * segments ..), side walls, a cap facing +z at zTo and one facing -z at
// zFrom, every triangle counter-clockwise from outside. u runs 0..1 along the rings, v 0..1 round them.
// Normals are left 0. Needs segments >= 3 and rings >= 2; anything less leaves the mesh empty.
void buildCylinder(Mesh& mesh, float radius, float zFrom, float zTo, int32_t segments, int32_t rings,
                   AllocationFaults* faults = nullptr);

// Writes the 2 * segments wall triangles between the ring at `base` and the next one, starting at index
// position `position`, and returns the position after them. Writes nothing (and returns `position`)
// when they would not fit in the index array.
int32_t addRingStrip(Mesh& mesh, int32_t segments, int32_t base, int32_t position);

// Writes the segments - 2 triangles of a fan over the ring at `base`, counter-clockwise seen from +z, and
// returns the position after them; writes nothing when they would not fit.
int32_t addCapFan(Mesh& mesh, int32_t segments, int32_t base, int32_t position);

// Reverses the winding of `count` triangles from index position `start` by swapping their first two
// entries; count -1 means every triangle to the end. Triangles past the end of the array are ignored.
void flipTriangles(Mesh& mesh, int32_t start, int32_t count);

// Every vertex normal becomes the normalised sum of the unit normals of its triangles. A vertex whose sum
// is shorter than 0.00001, that no triangle uses, or that belongs to a triangle with no area takes
// instead the unit normal of the triangle at index position (vertex div 3) * 3, or (0, 0, 0) when that
// triangle does not exist or has no area either. Two linear passes, no adjacency.
void computeNormals(Mesh& mesh);

// computeNormals for the listed quads of a mesh made of quads, where quad k owns vertices 4k..4k+3 and
// index positions 6k..6k+5, both its triangles hold vertices 4k and 4k + 2, 4k + 1 lies in the first
// only and 4k + 3 in the second only. Each of their vertices gets what computeNormals would give it.
// When `deferred` is given, a vertex that needs the fallback normal is listed there instead and its
// normal left as it is, for a caller whose fallback triangles are not all in place yet.
void computeQuadNormals(Mesh& mesh, const int32_t* quads, int32_t count, DeferredNormals* deferred = nullptr);

// The normal computeNormals gives a vertex whose sum is unusable: the unit normal of the triangle at index
// position (vertex div 3) * 3, or (0, 0, 0) when that triangle does not exist or has no area.
Vector3 fallbackNormal(const Mesh& mesh, int32_t vertex);

// Whole-mesh transforms of positions only; normals and texture coordinates are kept.
void translateMesh(Mesh& mesh, const Vector3& offset);
void scaleMesh(Mesh& mesh, float factor);
void rotateMesh(Mesh& mesh, const Vector3& pivot, const Vector3& axis, float cosine, float sine);

// Enables the vertex, normal and texture-coordinate client arrays and points them at the mesh's
// interleaved vertices; false (arrays enabled, no pointers set) when the mesh has no arrays.
bool enableMeshArrays(const Mesh& mesh);

// Disables the three client arrays again, in the reverse order.
void disableMeshArrays();

// One glDrawElements of all triangles from client-side arrays, with the caller's colour, texture,
// lighting and matrices. Enables the vertex, normal and texture arrays for the call and disables them after.
void drawMesh(const Mesh& mesh);
