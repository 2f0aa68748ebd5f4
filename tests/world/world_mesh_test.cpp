// Visible-face extraction on small known worlds: which faces show, their geometry, the drawing order,
// smoothing and depth shading.
#include "world/world_mesh.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "sim/grid.h"
#include "tests/world/known_world_fixture.h"

namespace {

class SmallWorld : public SmallKnownWorld {
  protected:
    void fill(int x0, int y0, int z0, int x1, int y1, int z1, uint8_t code) {
        fillKnown(x0, y0, z0, x1, y1, z1, code);
    }
    void rebuild(Vector3 lo, Vector3 hi) { rebuildWorldMesh(mesh, knownTestWorld(), lo, hi); }

    // Index of the record of box cell (x, y, z), or -1.
    int recordAt(int x, int y, int z) const {
        for (int i = 0; i < mesh.faceRecordCount; ++i) {
            const FaceRecord& r = mesh.faceRecords[i];
            if (r.cellX == x && r.cellY == y && r.cellZ == z) return i;
        }
        return -1;
    }
    int maskAt(int x, int y, int z) const {
        int i = recordAt(x, y, z);
        return i < 0 ? 0 : mesh.faceRecords[i].faceMask;
    }
    int firstFaceOf(int record) const {
        int face = 0;
        for (int i = 0; i < record; ++i) face += mesh.faceRecords[i].faceCount;
        return face;
    }
    int faceTotal() const { return firstFaceOf(mesh.faceRecordCount); }
};

void expectVector(const Vector3& actual, const Vector3& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST_F(SmallWorld, GrassInAFlatFieldShowsItsTopFaceOnly) {
    fill(1, 1, 1, 16, 5, 16, Earth);
    fill(1, 6, 1, 16, 6, 16, Grass);
    for (int smooth : {0, -1}) {
        mesh.smoothTerrain = smooth;
        rebuild(Vector3(1, 1, 1), Vector3(16, 12, 16));
        int i = recordAt(2, 5, 7);
        ASSERT_GE(i, 0);
        const FaceRecord& record = mesh.faceRecords[i];
        EXPECT_EQ(record.code, Grass);
        EXPECT_EQ(record.faceMask, 8);
        EXPECT_EQ(record.faceCount, 1);
        EXPECT_EQ(record.waterDepth, 0);

        const uint32_t r = 4 * (uint32_t)firstFaceOf(i);
        const Vector3 corners[4] = {{2, 6, 7}, {2, 6, 8}, {3, 6, 8}, {3, 6, 7}};
        const float lo = 1.0f / 4096, hi = 255.0f / 4096;
        const float us[4] = {0.125f + lo, 0.125f + lo, 0.125f + hi, 0.125f + hi};
        const float vs[4] = {0.9375f + lo, 0.9375f + hi, 0.9375f + hi, 0.9375f + lo};
        for (int c = 0; c < 4; ++c) {
            const MeshVertex& vertex = mesh.mesh.vertices[r + c];
            EXPECT_EQ(vertex.position == corners[c], -1) << "smooth " << smooth << " corner " << c;
            EXPECT_EQ(vertex.u, us[c]);
            EXPECT_EQ(vertex.v, vs[c]);
            expectVector(vertex.normal, Vector3(0, 1, 0));
        }
        const uint32_t* index = mesh.mesh.indices + 6 * (r / 4);
        EXPECT_EQ(std::vector<uint32_t>(index, index + 6),
                  (std::vector<uint32_t>{r, r + 1, r + 2, r, r + 2, r + 3}));
    }
}

TEST_F(SmallWorld, EqualNeighboursHideTheirSharedFace) {
    for (uint8_t code : {Water, Leaves, Earth}) { // fog shows only on ground: world_mesh_fog_test
        fill(1, 1, 1, 16, 12, 16, Air);
        fill(5, 5, 5, 6, 5, 5, code);
        rebuild(Vector3(2, 2, 2), Vector3(12, 10, 12));
        EXPECT_EQ(mesh.faceRecordCount, 2) << int(code);
        EXPECT_EQ(maskAt(3, 3, 3), 63 & ~FacePlusX) << int(code);
        EXPECT_EQ(maskAt(4, 3, 3), 63 & ~FaceMinusX) << int(code);
    }
    // Two different non-solid codes show both faces between them.
    fill(6, 5, 5, 6, 5, 5, Leaves);
    fill(5, 5, 5, 5, 5, 5, Water);
    rebuild(Vector3(2, 2, 2), Vector3(12, 10, 12));
    EXPECT_EQ(maskAt(3, 3, 3), 63);
    EXPECT_EQ(maskAt(4, 3, 3), 63);
}

TEST_F(SmallWorld, UnseenCellsShowTowardsSeenAirOnly) {
    fill(1, 1, 1, 16, 12, 16, Border);
    fill(6, 6, 6, 6, 6, 6, Air);
    fill(6, 5, 6, 6, 5, 6, Grass); // under the air, and next to unseen cells on its other sides
    fill(8, 6, 6, 8, 6, 6, Grass); // wholly among unseen cells
    fill(10, 6, 10, 10, 6, 10, Fog);
    rebuild(Vector3(2, 2, 2), Vector3(12, 10, 12));
    // Box cell = world cell - (2, 2, 2).
    EXPECT_EQ(maskAt(5, 4, 4), FaceMinusX); // the unseen cell at x + 1 of the air
    EXPECT_EQ(maskAt(3, 4, 4), FacePlusX);
    EXPECT_EQ(maskAt(4, 5, 4), FaceMinusY);
    EXPECT_EQ(maskAt(4, 3, 4), FacePlusY); // the grass below the air
    EXPECT_EQ(recordAt(6, 4, 4), -1);      // grass among unseen cells
    EXPECT_EQ(maskAt(4, 4, 5), FaceMinusZ);
    EXPECT_EQ(maskAt(4, 4, 3), FacePlusZ);
    EXPECT_EQ(recordAt(8, 4, 8), -1); // fog among unseen cells: they show towards it instead
    EXPECT_EQ(maskAt(9, 4, 8), FaceMinusX);
}

TEST_F(SmallWorld, BoxSidesShowFacesExceptOnTheBottomLayer) {
    // Box (3, 3, 3)..(9, 7, 9); every case is one cell in an otherwise Stone world.
    struct Case {
        int x, y, z;
        uint8_t code, below;
        int mask;
    } cases[] = {
        {5, 7, 5, Stone, Stone, FacePlusY},  // top layer: +y whatever lies above
        {5, 3, 5, Water, Stone, 0},          // bottom layer over a solid cell
        {5, 3, 5, Water, Water, 0},          // bottom layer over the same code
        {5, 3, 5, Water, Air, FaceMinusY},   // bottom layer over air
        {3, 5, 5, Stone, Stone, FaceMinusX}, // box sides
        {9, 5, 9, Stone, Stone, FacePlusX | FacePlusZ},
        {5, 5, 3, Stone, Stone, FaceMinusZ},
        {3, 3, 3, Water, Leaves, FaceMinusX | FaceMinusZ | FaceMinusY},
    };
    for (auto c : cases) {
        fill(1, 1, 1, 16, 12, 16, Stone);
        setKnown(knownTestWorld(), c.x, c.y, c.z, c.code);
        setKnown(knownTestWorld(), c.x, c.y - 1, c.z, c.below);
        rebuild(Vector3(3, 3, 3), Vector3(9, 7, 9));
        EXPECT_EQ(maskAt(c.x - 3, c.y - 3, c.z - 3), c.mask) << c.x << "," << c.y << "," << c.z;
    }
}

TEST_F(SmallWorld, PartitionsFixTheDrawingOrder) {
    // Lone cells along z, the innermost scan axis: scanned as Border, Grass, Water, Grass, Border, Water,
    // Grass.
    const uint8_t codes[7] = {Border, Grass, Water, Grass, Border, Water, Grass};
    for (int k = 0; k < 7; ++k) setKnown(knownTestWorld(), 5, 5, 2 + 2 * k, codes[k]);
    rebuild(Vector3(1, 1, 1), Vector3(16, 12, 16));
    ASSERT_EQ(mesh.faceRecordCount, 7);
    // Water to the back (one swap), then the unexplored behind the rest (one swap).
    const int expectedZ[7] = {8, 4, 14, 2, 10, 12, 6};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(mesh.faceRecords[k].cellZ + 1, expectedZ[k]) << k;
    EXPECT_EQ(mesh.opaqueFaceCount, 18);
    EXPECT_EQ(mesh.unexploredFaceCount, 12);
    EXPECT_EQ(mesh.mesh.indexHigh, 7 * 36 - 1);
}

TEST_F(SmallWorld, HiddenFogDropsFogFacesOnly) {
    fill(1, 1, 1, 16, 3, 16, Earth);
    fill(1, 4, 1, 16, 4, 16, Grass);
    fill(4, 4, 4, 6, 4, 6, Water);
    fill(1, 5, 1, 16, 9, 16, Fog);
    fill(8, 5, 8, 10, 7, 10, Air);
    fill(12, 5, 12, 12, 7, 12, Leaves);

    rebuild(Vector3(2, 2, 2), Vector3(14, 10, 14));
    const int records = mesh.faceRecordCount, faces = faceTotal(), opaque = mesh.opaqueFaceCount;
    int fogRecords = 0, fogFaces = 0;
    for (int i = 0; i < records; ++i) {
        const FaceRecord& r = mesh.faceRecords[i];
        if (r.code == Fog) ++fogRecords, fogFaces += r.faceCount;
    }
    ASSERT_GT(fogRecords, 0);
    EXPECT_EQ(mesh.mesh.vertexHigh, 4 * faces - 1);
    EXPECT_EQ(mesh.mesh.indexHigh, 6 * faces - 1);

    // Groups: opaque, then water, then fog.
    int group = 0;
    for (int i = 0; i < records; ++i) {
        uint8_t code = mesh.faceRecords[i].code;
        int g = code == Water ? 1 : code == Fog ? 2 : 0;
        EXPECT_GE(g, group) << i;
        group = g;
    }

    mesh.hideFog = -1;
    rebuild(Vector3(2, 2, 2), Vector3(14, 10, 14));
    EXPECT_EQ(mesh.faceRecordCount, records - fogRecords);
    EXPECT_EQ(mesh.mesh.vertexHigh, 4 * (faces - fogFaces) - 1);
    EXPECT_EQ(mesh.mesh.indexHigh, 6 * (faces - fogFaces) - 1);
    EXPECT_EQ(mesh.opaqueFaceCount, opaque);
    for (int i = 0; i < mesh.faceRecordCount; ++i) EXPECT_NE(mesh.faceRecords[i].code, Fog);
    for (int i = 0; i <= mesh.mesh.indexHigh; ++i)
        ASSERT_LE(mesh.mesh.indices[i], (uint32_t)mesh.mesh.vertexHigh);
}

TEST_F(SmallWorld, DepthShadingDarkensLakeFloors) {
    // A 3 x 3 pool in grass over an earth floor; the floor cell in its middle has `depth` water cells above.
    struct Case {
        int depth;
        float normalLength;
    } cases[] = {{1, 0.75f}, {3, 0.25f}, {4, 0.0f}, {6, 0.0f}};
    for (auto c : cases) {
        fill(1, 1, 1, 16, 12, 16, Air);
        fill(1, 1, 1, 16, 2, 16, Earth);
        fill(1, 3, 1, 16, 2 + c.depth, 16, Grass);
        fill(4, 3, 4, 6, 2 + c.depth, 6, Water);
        rebuild(Vector3(1, 1, 1), Vector3(16, 12, 16));

        int floor = recordAt(4, 1, 4);
        ASSERT_GE(floor, 0) << c.depth;
        EXPECT_EQ(mesh.faceRecords[floor].waterDepth, c.depth);
        EXPECT_EQ(mesh.faceRecords[floor].faceMask, FacePlusY);
        int r = 4 * firstFaceOf(floor);
        for (int k = 0; k < 4; ++k) {
            const Vector3& n = mesh.mesh.vertices[r + k].normal;
            EXPECT_NEAR(length(n), c.normalLength, 1e-6f) << c.depth;
            EXPECT_NEAR(n.y, c.normalLength, 1e-6f);
        }
        // The grass outside the pool faces air and is lit in full.
        int shore = recordAt(0, 1 + c.depth, 0);
        ASSERT_GE(shore, 0);
        EXPECT_NEAR(length(mesh.mesh.vertices[4 * firstFaceOf(shore)].normal), 1.0f, 1e-6f);
    }
}

TEST_F(SmallWorld, SmoothingRoundsCornersAndKeepsTheSurfaceClosed) {
    setKnown(knownTestWorld(), 5, 5, 5, Stone);
    setKnown(knownTestWorld(), 5, 6, 5, Fog); // lies on the block's top
    rebuild(Vector3(1, 1, 1), Vector3(16, 12, 16));
    ASSERT_EQ(mesh.faceRecordCount, 2);
    // A lone block: each corner has three lattice neighbours along the block's edges, so it moves a
    // sixth of a cell towards the block's centre; all three vertices at a corner agree.
    auto inset = [](float component) {
        return std::fabs(component - (4 + 1.0 / 6)) < 1e-6 || std::fabs(component - (5 - 1.0 / 6)) < 1e-6;
    };
    for (int t = 0; t < 24; ++t) {
        const Vector3& p = mesh.mesh.vertices[t].position;
        EXPECT_TRUE(inset(p.x) && inset(p.y) && inset(p.z)) << t << " " << toText(p);
        for (int u = 0; u < t; ++u) {
            const Vector3& q = mesh.mesh.vertices[u].position;
            bool sameCorner =
                (p.x < 4.5f) == (q.x < 4.5f) && (p.y < 4.5f) == (q.y < 4.5f) && (p.z < 4.5f) == (q.z < 4.5f);
            if (sameCorner) {
                EXPECT_EQ(p == q, -1) << t << " " << u;
            }
        }
    }
    // Fog registers no corners (the block's are as if alone), and its one face follows the block's
    // rounded top: each of its corners is where one of the top face's is.
    ASSERT_EQ(mesh.mesh.vertexHigh, 27);
    for (int t = 24; t < 28; ++t) {
        const Vector3& p = mesh.mesh.vertices[t].position;
        bool onTop = false;
        for (int u = 12; u < 16; ++u) onTop = onTop || mesh.mesh.vertices[u].position == p; // the +y face
        EXPECT_TRUE(onTop) << t << " " << toText(p);
    }

    mesh.smoothTerrain = 0;
    rebuild(Vector3(1, 1, 1), Vector3(16, 12, 16));
    EXPECT_EQ(mesh.mesh.vertices[0].position == Vector3(4, 4, 4), -1);
}

TEST_F(SmallWorld, EmptyAndOutOfRangeBoxes) {
    rebuild(Vector3(1, 1, 1), Vector3(16, 12, 16));
    EXPECT_EQ(mesh.faceRecordCount, 0);
    EXPECT_EQ(mesh.opaqueFaceCount, 0);
    EXPECT_EQ(mesh.mesh.vertexHigh, -1);
    EXPECT_EQ(mesh.mesh.indexHigh, -1);
    EXPECT_EQ(mesh.mesh.vertices, nullptr);
    EXPECT_EQ(mesh.mesh.indices, nullptr);

    // Corners beyond the world clamp to it; min above max is empty.
    fill(1, 1, 1, 16, 4, 16, Stone);
    rebuild(Vector3(1, 1, 1), Vector3(16, 12, 16));
    const int records = mesh.faceRecordCount, high = mesh.mesh.indexHigh;
    rebuild(Vector3(-50, -1, 0), Vector3(1e9f, 99, 17));
    EXPECT_EQ(mesh.faceRecordCount, records);
    EXPECT_EQ(mesh.mesh.indexHigh, high);
    rebuild(Vector3(9, 1, 1), Vector3(8, 12, 16));
    EXPECT_EQ(mesh.faceRecordCount, 0);
    EXPECT_EQ(mesh.mesh.indexHigh, -1);
}

// A refused world size leaves no known world, and an axis of size 0 leaves a grid of ring cells only:
// both give an empty mesh, also after a mesh with faces.
TEST_F(SmallWorld, AbsentKnownWorldAndEmptyAxesGiveAnEmptyMesh) {
    struct Case {
        int sizeX, sizeZ, height;
        bool keepGrid;
    } cases[] = {{maxWorldSize + 1, 16, 12, false}, {0, 16, 12, true}, {16, 0, 12, true}, {16, 16, 0, true}};
    for (const Case& c : cases) {
        useKnownWorld(16, 16, 12);
        fill(1, 1, 1, 16, 4, 16, Stone);
        rebuild(Vector3(1, 1, 1), Vector3(16, 12, 16));
        ASSERT_GT(mesh.faceRecordCount, 0);
        useKnownWorld(c.sizeX, c.sizeZ, c.height);
        if (!c.keepGrid) releaseKnownWorld();
        rebuild(Vector3(1, 1, 1), Vector3(16, 12, 16));
        EXPECT_EQ(mesh.faceRecordCount, 0) << c.sizeX << " " << c.sizeZ << " " << c.height;
        EXPECT_EQ(mesh.mesh.indexHigh, -1);
    }
}

TEST(WorldMeshRecords, StoreGrowsPastItsFirstSlotsKeepingRecords) {
    // A 3-D checkerboard of water and leaves: every cell shows all six faces, 48 x 12 x 48 records.
    useKnownWorld(48, 48, 12);
    for (int x = 1; x <= 48; ++x)
        for (int y = 1; y <= 12; ++y)
            for (int z = 1; z <= 48; ++z)
                setKnown(knownTestWorld(), x, y, z, (x + y + z) % 2 ? Water : Leaves);
    WorldMesh mesh;
    constructWorldMesh(mesh);
    mesh.smoothTerrain = 0;
    rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(48, 12, 48));
    ASSERT_EQ(mesh.faceRecordCount, 48 * 12 * 48);
    EXPECT_EQ(mesh.faceRecordSlots, 39999);
    EXPECT_EQ(mesh.mesh.vertexHigh, 48 * 12 * 48 * 24 - 1);
    // Every cell exactly once, the leaves before the water.
    std::vector<int> cells(48 * 12 * 48);
    int leaves = 0;
    for (int i = 0; i < mesh.faceRecordCount; ++i) {
        const FaceRecord& r = mesh.faceRecords[i];
        ASSERT_EQ(r.faceMask, 63);
        ASSERT_EQ(r.code, (r.cellX + r.cellY + r.cellZ + 3) % 2 ? Water : Leaves);
        ++cells[(r.cellX * 12 + r.cellY) * 48 + r.cellZ];
        if (r.code == Leaves) {
            ASSERT_EQ(i, leaves++);
        }
    }
    for (int count : cells) ASSERT_EQ(count, 1);
    destroyWorldMesh(mesh);
    releaseKnownWorld();
}
