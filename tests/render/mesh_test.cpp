// The mesh container: the unit-body cylinder, normals with their fallbacks, transforms.
#include "render/mesh.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct MeshHolder {
    Mesh mesh;
    MeshHolder() { constructMesh(mesh); }
    ~MeshHolder() { destroyMesh(mesh); }
};

std::vector<uint32_t> indexRange(const Mesh& mesh, int from, int to) {
    return std::vector<uint32_t>(mesh.indices + from, mesh.indices + to + 1);
}

void expectVector(const Vector3& actual, const Vector3& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Builds a mesh from explicit positions and an index list.
void setMesh(Mesh& mesh, const std::vector<Vector3>& positions, const std::vector<uint32_t>& indices) {
    allocateMesh(mesh, (int32_t)positions.size(), (int32_t)indices.size());
    for (size_t i = 0; i < positions.size(); ++i) mesh.vertices[i].position = positions[i];
    for (size_t i = 0; i < indices.size(); ++i) mesh.indices[i] = indices[i];
}

} // namespace

TEST(Cylinder, UnitBodyHasItsVerticesAndIndexList) {
    MeshHolder body;
    buildCylinder(body.mesh, 0.4f, 0, 2, 8, 8);
    const Mesh& m = body.mesh;
    ASSERT_EQ(m.vertexHigh, 63);
    ASSERT_EQ(m.indexHigh, 371);

    expectVector(m.vertices[0].position, Vector3(0.4f, 0, 0));
    EXPECT_EQ(m.vertices[0].u, 0.0f);
    EXPECT_EQ(m.vertices[0].v, 0.0f);
    const double angle = 7 * 3.14159265358979 / 4;
    expectVector(m.vertices[63].position,
                 Vector3((float)(0.4 * std::cos(angle)), (float)(0.4 * std::sin(angle)), 2));
    EXPECT_EQ(m.vertices[63].u, 1.0f);
    EXPECT_NEAR(m.vertices[63].v, 0.875f, 1e-6f);
    expectVector(m.vertices[63].normal, Vector3());

    EXPECT_EQ(indexRange(m, 0, 5), (std::vector<uint32_t>{0, 1, 9, 0, 9, 8}));
    EXPECT_EQ(indexRange(m, 42, 47), (std::vector<uint32_t>{7, 0, 8, 7, 8, 15}));
    EXPECT_EQ(indexRange(m, 354, 371),
              (std::vector<uint32_t>{1, 0, 2, 2, 0, 3, 3, 0, 4, 4, 0, 5, 5, 0, 6, 6, 0, 7}));
    // The zTo cap, just before it, is not flipped.
    EXPECT_EQ(indexRange(m, 336, 338), (std::vector<uint32_t>{56, 57, 58}));
    for (int i = 0; i <= m.indexHigh; ++i) ASSERT_LE(m.indices[i], 63u);
}

TEST(Cylinder, TooFewSegmentsOrRingsLeaveTheMeshEmpty) {
    struct Case {
        int segments, rings;
    } cases[] = {{2, 8}, {8, 1}, {0, 0}, {-3, 4}};
    for (auto c : cases) {
        MeshHolder body;
        buildCylinder(body.mesh, 0.4f, 0, 2, 8, 8);
        buildCylinder(body.mesh, 0.4f, 0, 2, c.segments, c.rings);
        EXPECT_EQ(body.mesh.vertexHigh, -1) << c.segments << " x " << c.rings;
        EXPECT_EQ(body.mesh.indexHigh, -1);
        EXPECT_EQ(body.mesh.vertices, nullptr);
    }
}

TEST(Cylinder, NormalsAreRadialInsideAndLeanTowardTheCapsAtTheEnds) {
    MeshHolder body;
    buildCylinder(body.mesh, 0.4f, 0, 2, 8, 8);
    computeNormals(body.mesh);
    for (int ring = 1; ring <= 6; ++ring) {
        for (int k = 0; k < 8; ++k) {
            double angle = k * 3.14159265358979 / 4;
            expectVector(body.mesh.vertices[ring * 8 + k].normal,
                         Vector3((float)std::cos(angle), (float)std::sin(angle), 0), 1e-5f);
        }
    }
    for (int k = 0; k < 8; ++k) {
        const Vector3& first = body.mesh.vertices[k].normal;
        const Vector3& last = body.mesh.vertices[56 + k].normal;
        EXPECT_LT(first.z, -0.1f) << k; // towards the zFrom cap, which faces -z
        EXPECT_GT(last.z, 0.1f) << k;
        EXPECT_NEAR(length(first), 1.0f, 1e-5f);
    }
}

TEST(ComputeNormals, UnusedVerticesTakeTheTriangleAtTheirNumber) {
    // Triangles: (0, 1, 2) facing +z, (3, 4, 5) with corners 3 and 4 coinciding, (7, 0, 8) facing +y.
    // Vertex 6 is used by none, and index position 6 holds the third triangle; vertex 9 is used by none
    // and no triangle sits at position 9.
    MeshHolder holder;
    Mesh& m = holder.mesh;
    setMesh(m,
            {{0, 0, 0},
             {1, 0, 0},
             {0, 1, 0},
             {5, 5, 5},
             {5, 5, 5},
             {6, 5, 5},
             {9, 9, 9},
             {1, 0, 0},
             {0, 0, 1},
             {3, 3, 3}},
            {0, 1, 2, 3, 4, 5, 7, 0, 8});
    computeNormals(m);

    expectVector(m.vertices[1].normal, Vector3(0, 0, 1));
    expectVector(m.vertices[0].normal, Vector3(0, 0.7071068f, 0.7071068f)); // the normalised sum
    expectVector(m.vertices[8].normal, Vector3(0, 1, 0));
    // 3, 4, 5 touch only the degenerate triangle, and their fallback (position 3) is that same triangle.
    for (int i = 3; i <= 5; ++i) expectVector(m.vertices[i].normal, Vector3());
    expectVector(m.vertices[6].normal, Vector3(0, 1, 0));
    expectVector(m.vertices[9].normal, Vector3());

    MeshHolder empty;
    computeNormals(empty.mesh);
    EXPECT_EQ(empty.mesh.vertexHigh, -1);
}

TEST(ComputeNormals, ADegenerateTriangleOverridesItsCornersOtherTriangles) {
    // Vertex 0 is in (0, 1, 2) facing +z, (0, 2, 3) facing +x and the degenerate (0, 4, 4). Its usable
    // sum would point between +z and +x; it takes the triangle at position 0 instead. Vertex 4 takes
    // the one at position 3.
    MeshHolder holder;
    Mesh& m = holder.mesh;
    setMesh(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}}, {0, 1, 2, 0, 2, 3, 0, 4, 4});
    computeNormals(m);
    expectVector(m.vertices[0].normal, Vector3(0, 0, 1));
    expectVector(m.vertices[2].normal, Vector3(0.7071068f, 0, 0.7071068f));
    expectVector(m.vertices[4].normal, Vector3(1, 0, 0));
}

TEST(MeshTransforms, MovePositionsOnly) {
    MeshHolder holder;
    Mesh& m = holder.mesh;
    setMesh(m, {{1, 2, 3}, {-4, 0, 0.5f}}, {0, 1, 0});
    m.vertices[0].normal = Vector3(0, 1, 0);
    m.vertices[0].u = 0.25f;

    rotateMesh(m, Vector3(), Vector3(1, 0, 0), 0, 1); // (x, y, z) -> (x, z, -y)
    expectVector(m.vertices[0].position, Vector3(1, 3, -2));
    expectVector(m.vertices[1].position, Vector3(-4, 0.5f, 0));
    scaleMesh(m, 0.0625f);
    translateMesh(m, Vector3(1, 1, 1));
    expectVector(m.vertices[0].position, Vector3(1.0625f, 1.1875f, 0.875f));
    expectVector(m.vertices[0].normal, Vector3(0, 1, 0));
    EXPECT_EQ(m.vertices[0].u, 0.25f);
}

TEST(FlipTriangles, AllToTheEndRoundsTheRemainderToNearest) {
    struct Case {
        int entries, start;
        std::vector<uint32_t> expected;
    } cases[] = {
        {9, 3, {0, 1, 2, 4, 3, 5, 7, 6, 8}},
        {8, 3, {0, 1, 2, 4, 3, 5, 7, 6}}, // 5 entries left: two triangles, the last one partial
        {7, 3, {0, 1, 2, 4, 3, 5, 6}},    // 4 left: one
        {6, 6, {0, 1, 2, 3, 4, 5}},       // nothing left
    };
    for (auto& c : cases) {
        MeshHolder holder;
        allocateMesh(holder.mesh, 1, c.entries);
        for (int i = 0; i < c.entries; ++i) holder.mesh.indices[i] = (uint32_t)i;
        flipTriangles(holder.mesh, c.start, -1);
        EXPECT_EQ(indexRange(holder.mesh, 0, c.entries - 1), c.expected) << c.entries;
    }
    // An explicit count past the end flips only what is there.
    MeshHolder holder;
    allocateMesh(holder.mesh, 1, 6);
    for (int i = 0; i < 6; ++i) holder.mesh.indices[i] = (uint32_t)i;
    flipTriangles(holder.mesh, 3, 10);
    EXPECT_EQ(indexRange(holder.mesh, 0, 5), (std::vector<uint32_t>{0, 1, 2, 4, 3, 5}));
}

TEST(IndexBuilders, WriteNothingWhenTheyWouldNotFit) {
    MeshHolder holder;
    allocateMesh(holder.mesh, 16, 12);
    EXPECT_EQ(addRingStrip(holder.mesh, 8, 0, 0), 0); // needs 48 entries
    EXPECT_EQ(addCapFan(holder.mesh, 8, 0, 0), 0);    // needs 18
    EXPECT_EQ(addCapFan(holder.mesh, 5, 0, 3), 12);
    EXPECT_EQ(indexRange(holder.mesh, 0, 11), (std::vector<uint32_t>{0, 0, 0, 0, 1, 2, 0, 2, 3, 0, 3, 4}));
}

namespace {

uint32_t nextRandom(uint32_t& seed) { return seed = seed * 1664525u + 1013904223u; }

// Coordinates from a small pool, so that corners coincide and triangles collapse now and then; the
// pool mixes values whose products do not add up exactly and both signs of zero.
Vector3 randomPosition(uint32_t& seed) {
    static const float pool[8] = {-0.0f, 0.0f, 1.0f, -2.5f, 0.3141593f, -1.7320508f, 12.345678f, 0.1f};
    auto coordinate = [&] { return pool[(nextRandom(seed) >> 20) % 8]; };
    return Vector3(coordinate(), coordinate(), coordinate());
}

// computeNormals written out plainly with the scalar helpers, faceless triangles flagged explicitly.
std::vector<Vector3> plainNormals(const Mesh& m) {
    std::vector<Vector3> sum(m.vertexHigh + 1);
    std::vector<bool> faceless(m.vertexHigh + 1, false);
    auto faceOf = [&](int i) {
        const Vector3& a = m.vertices[m.indices[i]].position;
        return cross(m.vertices[m.indices[i + 1]].position - a, m.vertices[m.indices[i + 2]].position - a);
    };
    for (int i = 0; i + 2 <= m.indexHigh; i += 3) {
        Vector3 face = faceOf(i);
        float len = length(face);
        for (int c = 0; c < 3; ++c) {
            if (len == 0)
                faceless[m.indices[i + c]] = true;
            else
                sum[m.indices[i + c]] += face / len;
        }
    }
    std::vector<Vector3> normal(m.vertexHigh + 1);
    for (int v = 0; v <= m.vertexHigh; ++v) {
        float len = length(sum[v]);
        if (!faceless[v] && len >= 0.00001f) {
            normal[v] = sum[v] / len;
        } else if ((v / 3) * 3 + 2 <= m.indexHigh) {
            Vector3 face = faceOf((v / 3) * 3);
            float faceLen = length(face);
            if (faceLen >= 0.00001f) normal[v] = face / faceLen;
        }
    }
    return normal;
}

void expectNormalsBitwise(const Mesh& m, const std::vector<Vector3>& expected, const char* what) {
    for (int v = 0; v <= m.vertexHigh; ++v)
        ASSERT_EQ(std::memcmp(&m.vertices[v].normal, &expected[v], sizeof(Vector3)), 0)
            << what << " vertex " << v << ": " << toText(m.vertices[v].normal) << " vs "
            << toText(expected[v]);
}

} // namespace

// The batched, four-lane normal arithmetic against the plain scalar form, on meshes full of coinciding
// corners, faceless triangles and unused vertices, sized so that batches end part-way.
TEST(ComputeNormals, MatchesThePlainArithmeticToTheBit) {
    uint32_t seed = 99;
    for (int vertexCount : {5, 67, 1000}) {
        MeshHolder holder;
        Mesh& m = holder.mesh;
        const int triangles = vertexCount / 2 + 3;
        allocateMesh(m, vertexCount, 3 * triangles);
        for (int v = 0; v < vertexCount; ++v) m.vertices[v].position = randomPosition(seed);
        for (int i = 0; i <= m.indexHigh; ++i)
            m.indices[i] = nextRandom(seed) % (uint32_t)(vertexCount - vertexCount / 10);
        std::vector<Vector3> expected = plainNormals(m);
        computeNormals(m);
        expectNormalsBitwise(m, expected, "mesh");
    }
}

// Quads in both windings the world mesh uses, some bent, folded flat or collapsed: computeQuadNormals
// over a list of them gives the listed quads exactly what computeNormals gives the whole mesh.
TEST(ComputeQuadNormals, AgreeWithTheWholeMeshOperation) {
    uint32_t seed = 7;
    const int quads = 41;
    MeshHolder holder;
    Mesh& m = holder.mesh;
    allocateMesh(m, 4 * quads, 6 * quads);
    for (int k = 0; k < quads; ++k) {
        for (int c = 0; c < 4; ++c) m.vertices[4 * k + c].position = randomPosition(seed);
        const uint32_t r = 4 * k;
        const bool forward = nextRandom(seed) & 1;
        const uint32_t face[6] = {r, forward ? r + 1 : r + 2, forward ? r + 2 : r + 1,
                                  r, forward ? r + 2 : r + 3, forward ? r + 3 : r + 2};
        std::memcpy(m.indices + 6 * k, face, sizeof face);
    }
    m.vertices[9].position = m.vertices[8].position; // quad 2 collapses a triangle
    m.vertices[14].position = m.vertices[12].position + (m.vertices[12].position - m.vertices[13].position);
    computeNormals(m);
    std::vector<Vector3> whole(quads * 4);
    for (int v = 0; v < 4 * quads; ++v)
        whole[v] = m.vertices[v].normal, m.vertices[v].normal = Vector3(9, 9, 9);

    std::vector<int32_t> list;
    for (int k = quads - 1; k >= 0; k -= 1 + (k % 3 == 0)) list.push_back(k); // not all, not in order
    computeQuadNormals(m, list.data(), (int32_t)list.size());
    std::vector<Vector3> direct(quads * 4);
    for (int v = 0; v < 4 * quads; ++v) direct[v] = m.vertices[v].normal;

    // Left for later, the fallback vertices keep their normals and get the same ones from fallbackNormal.
    for (int v = 0; v < 4 * quads; ++v) m.vertices[v].normal = Vector3(9, 9, 9);
    std::vector<int32_t> deferredVertices(4 * list.size());
    DeferredNormals deferred = {deferredVertices.data(), 0};
    computeQuadNormals(m, list.data(), (int32_t)list.size(), &deferred);
    ASSERT_GT(deferred.count, 0) << "the collapsed quad needs the fallback";
    for (int32_t d = 0; d < deferred.count; ++d) {
        ASSERT_EQ(m.vertices[deferredVertices[d]].normal == Vector3(9, 9, 9), -1)
            << "vertex " << deferredVertices[d];
        m.vertices[deferredVertices[d]].normal = fallbackNormal(m, deferredVertices[d]);
    }
    for (int v = 0; v < 4 * quads; ++v)
        ASSERT_EQ(std::memcmp(&m.vertices[v].normal, &direct[v], sizeof(Vector3)), 0)
            << "deferred, vertex " << v;

    for (int k = 0; k < quads; ++k) {
        bool listed = std::find(list.begin(), list.end(), k) != list.end();
        for (int c = 0; c < 4; ++c) {
            const Vector3& n = m.vertices[4 * k + c].normal;
            if (listed) {
                ASSERT_EQ(std::memcmp(&n, &whole[4 * k + c], sizeof n), 0) << "quad " << k << " corner " << c;
            } else {
                ASSERT_EQ(n == Vector3(9, 9, 9), -1) << "unlisted quad " << k;
            }
        }
    }
}

// Either array failing, zeroed or not, and the cylinder on top of them: the mesh ends empty and valid,
// whatever it held before, and the next allocation works again.
TEST(MeshStorage, AFailedAllocationLeavesTheMeshEmpty) {
    struct Case {
        int32_t failAfter; // allocations that succeed before the failing one
        bool zeroed;
    } cases[] = {{0, true}, {1, true}, {0, false}, {1, false}};
    for (const Case& c : cases) {
        MeshHolder holder;
        ASSERT_TRUE(allocateMesh(holder.mesh, 8, 12));
        AllocationFaults faults;
        faults.failAfter = c.failAfter;
        const bool ok = c.zeroed ? allocateMesh(holder.mesh, 100, 300, &faults)
                                 : allocateMeshUnfilled(holder.mesh, 100, 300, &faults);
        EXPECT_FALSE(ok) << c.failAfter << " " << c.zeroed;
        EXPECT_EQ(faults.failAfter.load(), -1);
        EXPECT_TRUE(holder.mesh.vertices == nullptr && holder.mesh.indices == nullptr);
        EXPECT_TRUE(holder.mesh.vertexHigh == -1 && holder.mesh.indexHigh == -1);
        EXPECT_TRUE(allocateMesh(holder.mesh, 100, 300));
        EXPECT_EQ(holder.mesh.indexHigh, 299);
    }
    for (int32_t failAfter : {0, 1}) {
        MeshHolder body;
        buildCylinder(body.mesh, 0.4f, 0, 2, 8, 8);
        AllocationFaults faults;
        faults.failAfter = failAfter;
        buildCylinder(body.mesh, 0.4f, 0, 2, 8, 8, &faults);
        EXPECT_EQ(body.mesh.vertices, nullptr) << failAfter;
        EXPECT_EQ(body.mesh.indexHigh, -1) << failAfter;
    }
    // Counts no allocation can hold are refused the same way.
    MeshHolder huge;
    EXPECT_FALSE(allocateMesh(huge.mesh, -1, 6));
    EXPECT_EQ(huge.mesh.vertices, nullptr);
}
