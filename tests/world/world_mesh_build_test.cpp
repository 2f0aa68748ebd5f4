// The world-mesh build as a whole: its two emission forms against each other on a real view box, and
// running out of memory at every allocation it makes.
#include "world/world_mesh.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "sim/exploration.h"
#include "sim/grid.h"
#include "sim/vision.h"
#include "tests/world/known_world_fixture.h"

namespace {

// The bytes a build leaves: records, vertices, indices, the counts and the fog quads.
struct BuiltBytes {
    std::vector<FaceRecord> records;
    std::vector<MeshVertex> vertices, fogVertices;
    std::vector<uint32_t> indices, fogIndices;
    int32_t opaqueFaceCount, fogFaceCount;
};

BuiltBytes bytesOf(const WorldMesh& mesh) {
    BuiltBytes b;
    b.records.assign(mesh.faceRecords, mesh.faceRecords + mesh.faceRecordCount);
    b.vertices.assign(mesh.mesh.vertices, mesh.mesh.vertices + mesh.mesh.vertexHigh + 1);
    b.indices.assign(mesh.mesh.indices, mesh.mesh.indices + mesh.mesh.indexHigh + 1);
    b.fogVertices.assign(mesh.fogQuads.vertices, mesh.fogQuads.vertices + mesh.fogQuads.vertexHigh + 1);
    b.fogIndices.assign(mesh.fogQuads.indices, mesh.fogQuads.indices + mesh.fogQuads.indexHigh + 1);
    b.opaqueFaceCount = mesh.opaqueFaceCount;
    b.fogFaceCount = mesh.fogFaceCount;
    return b;
}

template <typename T> bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Field by field: a record's padding bytes carry nothing.
bool sameRecords(const std::vector<FaceRecord>& a, const std::vector<FaceRecord>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].cellX != b[i].cellX || a[i].cellY != b[i].cellY || a[i].cellZ != b[i].cellZ ||
            a[i].waterDepth != b[i].waterDepth || a[i].code != b[i].code || a[i].faceMask != b[i].faceMask ||
            a[i].faceCount != b[i].faceCount)
            return false;
    return true;
}

bool sameGeometry(const BuiltBytes& a, const BuiltBytes& b) {
    return sameRecords(a.records, b.records) && sameBytes(a.vertices, b.vertices) &&
           sameBytes(a.indices, b.indices) && a.opaqueFaceCount == b.opaqueFaceCount &&
           a.fogFaceCount == b.fogFaceCount;
}

void expectEmpty(const WorldMesh& mesh, const std::string& where) {
    EXPECT_EQ(mesh.faceRecordCount, 0) << where;
    EXPECT_EQ(mesh.opaqueFaceCount, 0) << where;
    EXPECT_EQ(mesh.fogFaceCount, 0) << where;
    EXPECT_TRUE(mesh.mesh.vertices == nullptr && mesh.mesh.indices == nullptr) << where;
    EXPECT_TRUE(mesh.mesh.vertexHigh == -1 && mesh.mesh.indexHigh == -1) << where;
    EXPECT_TRUE(mesh.fogQuads.indices == nullptr && mesh.fogQuads.indexHigh == -1) << where;
    EXPECT_TRUE(mesh.faceRecordSlots == 0 || mesh.faceRecords != nullptr) << where;
}

} // namespace

// The start box of a new game, every flag setting, the build whole and in parts: the scalar emission
// writes what the vector one writes, to the byte, fog quads included, and the parts join to what the
// whole build gives.
TEST(WorldMeshBuild, ScalarAndVectorEmissionWriteTheSameBytes) {
    World& world = useExploredDefaultWorld();
    SightTree& tree = ensureSightTree();
    visionAdd(world, tree, sightRoot, Cell(504, 19, 520), 20);
    const Vector3 lo(480, 11, 480), hi(543, 31, 543);
    WorldMesh mesh;
    constructWorldMesh(mesh);
    BuiltBytes whole[2][2];
    for (int parts : {1, 3, 7})
        for (int smooth : {-1, 0})
            for (int hideFog : {0, -1}) {
                mesh.build.parts = parts;
                mesh.smoothTerrain = smooth;
                mesh.hideFog = hideFog;
                mesh.build.scalarEmission = 0;
                rebuildWorldMesh(mesh, world, lo, hi);
                const BuiltBytes vector = bytesOf(mesh);
                mesh.build.scalarEmission = -1;
                rebuildWorldMesh(mesh, world, lo, hi);
                const BuiltBytes scalar = bytesOf(mesh);
                const std::string where = "parts " + std::to_string(parts) + " smooth " +
                                          std::to_string(smooth) + " hideFog " + std::to_string(hideFog);
                ASSERT_GT(vector.vertices.size(), 10000u) << where;
                EXPECT_TRUE(sameGeometry(vector, scalar)) << where;
                EXPECT_TRUE(sameBytes(vector.fogVertices, scalar.fogVertices) &&
                            sameBytes(vector.fogIndices, scalar.fogIndices))
                    << where;
                BuiltBytes& one = whole[smooth != 0][hideFog != 0];
                if (parts == 1) one = vector;
                EXPECT_TRUE(sameGeometry(vector, one) && sameBytes(vector.fogVertices, one.fogVertices) &&
                            sameBytes(vector.fogIndices, one.fogIndices))
                    << where;
            }
    visionRemove(world, tree, sightRoot, Cell(504, 19, 520), 20);
    destroyWorldMesh(mesh);
}

// Every allocation of a build fails in turn, whole and in parts. Each time the mesh is either complete
// (a failure the build works around: the one-by-one masks, or fog drawn from its faces) or empty and
// valid; the next build is whole again, and nothing leaks (the sanitizer build checks that).
TEST_F(SmallKnownWorld, RunningOutOfMemoryAtAnyAllocationLeavesAValidMesh) {
    // Hills of stone and grass, a pond and fog above: every stage has work, smoothing and shading too.
    for (int x = 1; x <= 16; ++x)
        for (int z = 1; z <= 16; ++z) {
            const int top = 3 + (x * 7 + z * 3) % 4;
            fillKnown(x, 1, z, x, top - 1, z, Stone);
            fillKnown(x, top, z, x, top, z, (x > 6 && x < 11 && z > 6 && z < 11) ? Water : Grass);
            fillKnown(x, top + 1, z, x, 10, z, Fog);
        }
    for (int parts : {1, 3})
        for (int smooth : {-1, 0}) {
            mesh.build.parts = parts;
            mesh.smoothTerrain = smooth;
            rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
            const BuiltBytes whole = bytesOf(mesh);
            ASSERT_GT(whole.fogIndices.size(), 0u);
            // A fresh mesh too, whose scratch and part records are all still to be allocated.
            for (bool fresh : {true, false}) {
                bool failed = true;
                for (int32_t n = 0; failed; ++n) {
                    const std::string where = "parts " + std::to_string(parts) + " smooth " +
                                              std::to_string(smooth) + (fresh ? " fresh" : " kept") +
                                              " failing allocation " + std::to_string(n);
                    if (fresh) {
                        destroyWorldMesh(mesh);
                        constructWorldMesh(mesh);
                        mesh.smoothTerrain = smooth;
                        mesh.build.parts = parts;
                    }
                    AllocationFaults faults;
                    faults.failAfter = n;
                    mesh.build.faults = &faults;
                    rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
                    failed = faults.failAfter.load() == -1;
                    mesh.build.faults = nullptr;
                    const BuiltBytes built = bytesOf(mesh);
                    if (mesh.faceRecordCount == 0) {
                        expectEmpty(mesh, where);
                    } else {
                        EXPECT_TRUE(sameGeometry(built, whole)) << where;
                        EXPECT_TRUE(built.fogIndices.empty() ||
                                    (sameBytes(built.fogVertices, whole.fogVertices) &&
                                     sameBytes(built.fogIndices, whole.fogIndices)))
                            << where;
                    }
                    rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
                    const BuiltBytes again = bytesOf(mesh);
                    ASSERT_TRUE(sameGeometry(again, whole) && sameBytes(again.fogIndices, whole.fogIndices))
                        << where;
                    ASSERT_LT(n, 200) << "a build that never stops allocating";
                }
            }
        }
}
