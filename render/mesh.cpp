// render/mesh.cpp — mesh storage, the cylinder generator, normals, whole-mesh transforms and drawing.
#include "render/mesh.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <utility>

// ---------------------------------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------------------------------

void constructMesh(Mesh& mesh) {
    mesh.vertices = nullptr;
    // Highs hold count minus 1, so -1 makes every loop of the form i <= high run zero times and
    // makes indexHigh + 1 come out as 0.
    mesh.vertexHigh = -1;
    mesh.indices = nullptr;
    mesh.indexHigh = -1;
}

// Frees whatever the pointers hold, so the mesh must have been constructed first. Freeing null
// does nothing, and the fields are reset afterwards, so a second call on the same mesh is
// harmless.
void destroyMesh(Mesh& mesh) {
    std::free(mesh.vertices);
    std::free(mesh.indices);
    constructMesh(mesh);
}

// The counter runs down across threads; the allocation that finds it at 0 is the one that fails.
static bool failThisAllocation(AllocationFaults* faults) {
    if (!faults) return false;
    int32_t left = faults->failAfter.load(std::memory_order_relaxed);
    // With failAfter at 2, two allocations see 2 and 1 and go ahead, and the third sees 0, fails
    // and leaves -1 behind. A failed exchange reloads left, so a thread that lost the race retries
    // with the current count and no two threads consume the same value.
    while (left >= 0) {
        if (faults->failAfter.compare_exchange_weak(left, left - 1)) return left == 0;
    }
    return false;
}

void* meshMalloc(size_t bytes, AllocationFaults* faults) {
    return failThisAllocation(faults) ? nullptr : std::malloc(bytes);
}
void* meshCalloc(size_t count, size_t size, AllocationFaults* faults) {
    return failThisAllocation(faults) ? nullptr : std::calloc(count, size);
}
void* meshRealloc(void* block, size_t bytes, AllocationFaults* faults) {
    return failThisAllocation(faults) ? nullptr : std::realloc(block, bytes);
}

// Both arrays, zeroed or not; on any failure nothing is kept.
static bool allocateArrays(Mesh& mesh, int32_t vertexCount, int32_t indexCount, bool zeroed,
                           AllocationFaults* faults) {
    // Emptying comes before the count check, so every false return leaves an empty mesh.
    destroyMesh(mesh);
    if (vertexCount < 0 || indexCount < 0) return false;
    // A count of 0 gives null without reaching the allocator wrappers, so it uses up none of the
    // planned fault count.
    auto get = [zeroed, faults](size_t count, size_t size) {
        return count == 0 ? nullptr
               : zeroed   ? meshCalloc(count, size, faults)
                          : meshMalloc(count * size, faults);
    };
    mesh.vertices = (MeshVertex*)get((size_t)vertexCount, sizeof(MeshVertex));
    mesh.indices = (uint32_t*)get((size_t)indexCount, sizeof(uint32_t));
    // Null counts as a failure only where entries were asked for. One array may have been obtained
    // before the other failed, and destroyMesh releases it.
    if ((vertexCount > 0 && !mesh.vertices) || (indexCount > 0 && !mesh.indices)) {
        destroyMesh(mesh);
        return false;
    }
    mesh.vertexHigh = vertexCount - 1;
    mesh.indexHigh = indexCount - 1;
    return true;
}

bool allocateMesh(Mesh& mesh, int32_t vertexCount, int32_t indexCount, AllocationFaults* faults) {
    return allocateArrays(mesh, vertexCount, indexCount, true, faults);
}

bool allocateMeshUnfilled(Mesh& mesh, int32_t vertexCount, int32_t indexCount, AllocationFaults* faults) {
    return allocateArrays(mesh, vertexCount, indexCount, false, faults);
}

// ---------------------------------------------------------------------------------------------------
// Cylinder
// ---------------------------------------------------------------------------------------------------

static bool indexRangeFits(const Mesh& mesh, int32_t position, int64_t count) {
    // The sum is formed in 64 bits so that a large position or count cannot wrap. With 36 indices,
    // 6 entries fit at position 30 but not at 31.
    return position >= 0 && (int64_t)position + count <= (int64_t)mesh.indexHigh + 1;
}

static void putTriangle(Mesh& mesh, int32_t position, int32_t a, int32_t b, int32_t c) {
    mesh.indices[position] = (uint32_t)a;
    mesh.indices[position + 1] = (uint32_t)b;
    mesh.indices[position + 2] = (uint32_t)c;
}

int32_t addRingStrip(Mesh& mesh, int32_t segments, int32_t base, int32_t position) {
    if (segments < 1 || !indexRangeFits(mesh, position, 6 * (int64_t)segments)) return position;
    int32_t s = segments;
    // Each wall quad is split along the diagonal from base + q to the next ring's q + 1. For 4
    // segments at base 0, q = 0 gives (0, 1, 5) and (0, 5, 4), and the seam below gives (3, 0, 4)
    // and (3, 4, 7).
    for (int32_t q = 0; q <= s - 2; ++q) {
        putTriangle(mesh, position, base + q, base + q + 1, base + s + q + 1);
        putTriangle(mesh, position + 3, base + q, base + s + q + 1, base + s + q);
        position += 6;
    }
    // The seam: the ring's last vertex joins back to its first, no vertex is repeated there.
    int32_t last = base + s - 1;
    putTriangle(mesh, position, last, base, base + s);
    putTriangle(mesh, position + 3, last, base + s, last + s);
    return position + 6;
}

int32_t addCapFan(Mesh& mesh, int32_t segments, int32_t base, int32_t position) {
    if (segments < 3 || !indexRangeFits(mesh, position, 3 * ((int64_t)segments - 2))) return position;
    // All triangles share the ring's first vertex, so no centre vertex is needed: 5 segments at
    // base 0 give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (int32_t q = 1; q <= segments - 2; ++q) {
        putTriangle(mesh, position, base, base + q, base + q + 1);
        position += 3;
    }
    return position;
}

void flipTriangles(Mesh& mesh, int32_t start, int32_t count) {
    if (start < 0) return;
    // Entries from start to the end, divided by 3: indexHigh 35 and start 24 give 12 / 3 = 4
    // triangles.
    if (count == -1) count = (int32_t)std::lround((mesh.indexHigh - start + 1) / 3.0);
    // Only the first two entries of a triangle are touched, so a last partial triangle of two entries
    // still flips inside the array.
    for (int32_t k = 0; k < count; ++k) {
        int64_t first = (int64_t)start + 3 * (int64_t)k;
        if (first + 1 > mesh.indexHigh) break;
        std::swap(mesh.indices[first], mesh.indices[first + 1]);
    }
}

// The vertex loop steps a float angle, as the texture v follows it; the limit a quarter step below a
// full turn gives each ring exactly `segments` vertices at k * 2pi / segments.
void buildCylinder(Mesh& mesh, float radius, float zFrom, float zTo, int32_t segments, int32_t rings,
                   AllocationFaults* faults) {
    // The limit of 2^24 vertices keeps the index count, below 6 * 2^24, inside int32_t, and keeps
    // the float ring counter exact. The product is taken in 64 bits so that the test itself cannot
    // overflow.
    if (segments < 3 || rings < 2 || (int64_t)segments * rings > (1 << 24)) {
        destroyMesh(mesh);
        return;
    }
    const double twoPi = 6.28318530717958;
    const double pi = 3.14159265358979;
    int32_t s = segments, n = rings;
    // Two triangles per wall quad plus s - 2 for each cap: 4 segments and 2 rings give 3 * (8 + 4)
    // = 36 indices over 8 vertices.
    int32_t indexCount = 3 * (2 * (n - 1) * s + 2 * (s - 2));
    int32_t vertexCount = s * n;
    if (!allocateMesh(mesh, vertexCount, indexCount, faults)) return;

    float step = (float)(twoPi / s);
    float limit = (float)(twoPi - (pi / s) / 2);
    float lastRing = (float)(n - 1);
    int32_t j = 0;
    for (float ring = 0.0f; ring <= lastRing; ring += 1.0f) {
        // At least two rings means lastRing is 1 or more, so this never divides by zero.
        float along = ring / lastRing;
        // For 4 segments the limit is about 5.89, so the angles 0, 1.57, 3.14 and 4.71 pass and
        // 6.28 stops the loop. The test on j keeps writes inside the array whatever the float
        // steps add up to.
        for (float angle = 0.0f; angle <= limit && j < vertexCount; angle += step) {
            MeshVertex& vertex = mesh.vertices[j++];
            vertex.position =
                Vector3((float)(std::cos((double)angle) * radius), (float)(std::sin((double)angle) * radius),
                        (float)(zFrom + (double)(zTo - zFrom) * along));
            vertex.u = along;
            // The last vertex of a ring stops one step short of 1, at 0.75 for 4 segments, and the
            // seam quad runs from there back to 0.
            vertex.v = (float)(angle / twoPi);
        }
    }

    int32_t position = 0;
    for (int32_t k = 0; k <= n - 2; ++k) position = addRingStrip(mesh, s, k * s, position);
    position = addCapFan(mesh, s, (n - 1) * s, position);
    // The walls and the zTo cap are already wound outwards, so only the triangles from here on are
    // flipped. With 4 segments and 2 rings the walls fill 0..23, the zTo cap 24..29 and the zFrom
    // cap 30..35.
    int32_t start = position;
    addCapFan(mesh, s, 0, start);
    flipTriangles(mesh, start, s - 2); // the zFrom cap must face -z
}

// ---------------------------------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------------------------------

void translateMesh(Mesh& mesh, const Vector3& offset) {
    for (int32_t i = 0; i <= mesh.vertexHigh; ++i) mesh.vertices[i].position += offset;
}

void scaleMesh(Mesh& mesh, float factor) {
    for (int32_t i = 0; i <= mesh.vertexHigh; ++i) mesh.vertices[i].position *= factor;
}

// Moving a mesh or scaling it by a positive factor leaves its normals valid, but a rotation does
// not turn them along with the positions.
void rotateMesh(Mesh& mesh, const Vector3& pivot, const Vector3& axis, float cosine, float sine) {
    for (int32_t i = 0; i <= mesh.vertexHigh; ++i)
        rotateAboutAxis(mesh.vertices[i].position, pivot, axis, cosine, sine);
}

// ---------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------

bool enableMeshArrays(const Mesh& mesh) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (!mesh.vertices || !mesh.indices) return false;
    // GL keeps only these addresses and reads the vertices at the draw call, so the arrays must
    // stay allocated and unmoved until then.
    glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), &mesh.vertices[0].position);
    glNormalPointer(GL_FLOAT, sizeof(MeshVertex), &mesh.vertices[0].normal);
    // Two floats starting at u take in v as well, which directly follows it.
    glTexCoordPointer(2, GL_FLOAT, sizeof(MeshVertex), &mesh.vertices[0].u);
    return true;
}

void disableMeshArrays() {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void drawMesh(const Mesh& mesh) {
    if (enableMeshArrays(mesh))
        glDrawElements(GL_TRIANGLES, mesh.indexHigh + 1, GL_UNSIGNED_INT, mesh.indices);
    // Runs even when nothing was drawn, because enableMeshArrays switches the client arrays on
    // before it checks for an empty mesh.
    disableMeshArrays();
}
