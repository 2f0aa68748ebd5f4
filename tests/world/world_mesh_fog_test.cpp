// The fog quads of a world mesh: they cover exactly the fog faces, merge flat layers into single quads
// and leave smoothed or unevenly shaded faces as they are.
#include "world/world_mesh.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "sim/exploration.h"
#include "sim/grid.h"
#include "tests/world/known_world_fixture.h"

namespace {

// One unit square of a fog surface, or one face that is not a unit square (a smoothed one), as the
// drawing sees it: where it lies, which way its triangles face and the normals at its corners.
struct Piece {
    std::vector<float> key;
    bool operator<(const Piece& o) const { return key < o.key; }
    bool operator==(const Piece& o) const { return key == o.key; }
};

Vector3 at(const Mesh& m, uint32_t vertex) { return m.vertices[vertex].position; }

bool whole(float v) { return v == std::floor(v); }

// The pieces of quad q of a quad mesh (four vertices and six indices each): an axis-aligned rectangle at
// whole-numbered corners gives one piece per unit square, anything else itself.
void addPieces(const Mesh& m, int32_t q, std::vector<Piece>& out) {
    const MeshVertex* v = m.vertices + 4 * q;
    const uint32_t* index = m.indices + 6 * q;
    const Vector3 facing = cross(at(m, index[1]) - at(m, index[0]), at(m, index[2]) - at(m, index[0]));
    std::vector<float> normals;
    for (int c = 0; c < 4; ++c) normals.insert(normals.end(), {v[c].normal.x, v[c].normal.y, v[c].normal.z});
    Vector3 lo = v[0].position, hi = v[0].position;
    bool rectangle = true;
    for (int c = 0; c < 4; ++c) {
        const Vector3& p = v[c].position;
        rectangle = rectangle && whole(p.x) && whole(p.y) && whole(p.z);
        lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    const int flatAxes = (lo.x == hi.x) + (lo.y == hi.y) + (lo.z == hi.z);
    bool uniform = true;
    for (int c = 1; c < 4; ++c)
        uniform = uniform && std::memcmp(&v[c].normal, &v[0].normal, sizeof(Vector3)) == 0;
    if (!rectangle || flatAxes != 1 || !uniform) {
        std::vector<float> key = {0};
        for (int c = 0; c < 4; ++c)
            key.insert(key.end(), {v[c].position.x, v[c].position.y, v[c].position.z});
        key.insert(key.end(), normals.begin(), normals.end());
        out.push_back(Piece{key});
        return;
    }
    const float sense[3] = {facing.x > 0   ? 1.0f
                            : facing.x < 0 ? -1.0f
                                           : 0.0f,
                            facing.y > 0   ? 1.0f
                            : facing.y < 0 ? -1.0f
                                           : 0.0f,
                            facing.z > 0   ? 1.0f
                            : facing.z < 0 ? -1.0f
                                           : 0.0f};
    for (float x = lo.x; x < std::max(hi.x, lo.x + 1); ++x)
        for (float y = lo.y; y < std::max(hi.y, lo.y + 1); ++y)
            for (float z = lo.z; z < std::max(hi.z, lo.z + 1); ++z)
                out.push_back(
                    Piece{{1, x, y, z, sense[0], sense[1], sense[2], normals[0], normals[1], normals[2]}});
}

// The fog faces of the mesh and its fog quads, each as sorted pieces.
void fogPieces(const WorldMesh& mesh, std::vector<Piece>& faces, std::vector<Piece>& quads) {
    const int32_t total = (mesh.mesh.indexHigh + 1) / 6;
    for (int32_t f = total - mesh.fogFaceCount; f < total; ++f) addPieces(mesh.mesh, f, faces);
    for (int32_t q = 0; q < (mesh.fogQuads.indexHigh + 1) / 6; ++q) addPieces(mesh.fogQuads, q, quads);
    std::sort(faces.begin(), faces.end());
    std::sort(quads.begin(), quads.end());
}

int32_t quadCount(const WorldMesh& mesh) { return (mesh.fogQuads.indexHigh + 1) / 6; }

// Quads of the fog mesh lying in the plane y = level.
int quadsAtHeight(const WorldMesh& mesh, float level) {
    int n = 0;
    for (int32_t q = 0; q < quadCount(mesh); ++q) {
        bool in = true;
        for (int c = 0; c < 4; ++c) in = in && mesh.fogQuads.vertices[4 * q + c].position.y == level;
        n += in;
    }
    return n;
}

} // namespace

// The explored start of a game, smooth and blocky: the quads cover every fog face exactly once, in its
// place, facing its way, with its normals; and they are far fewer.
TEST(WorldMeshFog, QuadsCoverExactlyTheFogFacesOfTheStartBox) {
    const World& world = useExploredDefaultWorld();
    WorldMesh mesh;
    constructWorldMesh(mesh);
    for (int smooth : {-1, 0}) {
        mesh.smoothTerrain = smooth;
        rebuildWorldMesh(mesh, world, Vector3(480, 11, 480), Vector3(543, 31, 543));
        ASSERT_GT(mesh.fogFaceCount, 1000) << smooth;
        std::vector<Piece> faces, quads;
        fogPieces(mesh, faces, quads);
        EXPECT_TRUE(faces == quads) << "smooth " << smooth << ": " << faces.size() << " face pieces, "
                                    << quads.size() << " quad pieces";
        // Smoothing pulls the corners of the faces on sloping ground, which are copied one by one.
        EXPECT_LT(quadCount(mesh), smooth ? mesh.fogFaceCount : mesh.fogFaceCount / 2) << smooth;
        for (int32_t i = 0; i <= mesh.fogQuads.indexHigh; ++i)
            ASSERT_LE(mesh.fogQuads.indices[i], (uint32_t)mesh.fogQuads.vertexHigh);
    }
    destroyWorldMesh(mesh);
}

// A fog layer one cell deep over flat stone, the box the whole world: the fog lies on the stone as one
// face per cell, none on the box's sides or at the layer's top, and those faces become one quad;
// smoothing rounds the stone's edges at the box's sides, whose faces are then copied one by one.
TEST_F(SmallKnownWorld, AFlatFogLayerBecomesOneQuadOnTheGround) {
    fillKnown(1, 1, 1, 16, 4, 16, Stone);
    fillKnown(1, 5, 1, 16, 5, 16, Fog);
    mesh.smoothTerrain = 0;
    rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
    EXPECT_EQ(mesh.fogFaceCount, 16 * 16);
    EXPECT_EQ(quadCount(mesh), 1);
    EXPECT_EQ(quadsAtHeight(mesh, 4), 1);

    mesh.smoothTerrain = -1;
    rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
    EXPECT_EQ(mesh.fogFaceCount, 16 * 16);
    EXPECT_GT(quadCount(mesh), 1);
    std::vector<Piece> faces, quads;
    fogPieces(mesh, faces, quads);
    EXPECT_TRUE(faces == quads);
}

// Fog under a pool of two depths (a cave's air below the lake floor is out of sight) and beside it
// under open air: the fog's top faces keep the depth shade of the water over them and merge only with
// faces of that shade; the row under the step between the depths has corners of both and is not merged
// with anything.
TEST_F(SmallKnownWorld, ShadedFogFacesMergeOnlyWithTheirOwnShade) {
    fillKnown(1, 1, 1, 16, 5, 16, Stone);
    fillKnown(1, 6, 1, 16, 6, 16, Fog);
    fillKnown(1, 7, 1, 16, 10, 16, Stone);
    fillKnown(5, 7, 5, 8, 10, 12, Water); // 4 deep
    fillKnown(9, 7, 5, 12, 8, 12, Water); // 2 deep
    fillKnown(5, 7, 1, 12, 10, 4, Air);   // open air beside the lake: fog there is lit in full
    mesh.smoothTerrain = 0;
    rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
    std::vector<Piece> faces, quads;
    fogPieces(mesh, faces, quads);
    EXPECT_TRUE(faces == quads);
    int shaded = 0, uneven = 0;
    for (int32_t q = 0; q < quadCount(mesh); ++q) {
        const MeshVertex* v = mesh.fogQuads.vertices + 4 * q;
        bool same = true;
        for (int c = 1; c < 4; ++c)
            same = same && std::memcmp(&v[c].normal, &v[0].normal, sizeof(Vector3)) == 0;
        uneven += !same;
        shaded += same && length(v[0].normal) > 0.2f && length(v[0].normal) < 0.9f;
    }
    EXPECT_GT(shaded, 0);
    EXPECT_GT(uneven, 0);
    EXPECT_LT(quadCount(mesh), mesh.fogFaceCount / 4);
}

TEST_F(SmallKnownWorld, NoFogGivesNoQuads) {
    fillKnown(1, 1, 1, 16, 4, 16, Stone);
    fillKnown(1, 5, 1, 16, 5, 16, Fog);
    mesh.hideFog = -1;
    rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
    EXPECT_EQ(mesh.fogFaceCount, 0);
    EXPECT_EQ(mesh.fogQuads.indices, nullptr);
    mesh.hideFog = 0;
    fillKnown(1, 5, 1, 16, 5, 16, Air);
    rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
    EXPECT_EQ(mesh.fogFaceCount, 0);
    EXPECT_EQ(mesh.fogQuads.indexHigh, -1);
}
