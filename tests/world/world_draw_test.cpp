// The water animation: which texture coordinates it rewrites, and to what.
#include "world/world_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "sim/grid.h"
#include "tests/world/known_world_fixture.h"
#include "tools/terrain_art.h"

namespace {

// A pond of water next to grass and fog, built into a world mesh.
class Pond : public SmallKnownWorld {
  protected:
    void SetUp() override {
        SmallKnownWorld::SetUp();
        for (int x = 1; x <= 16; ++x)
            for (int z = 1; z <= 16; ++z) {
                setKnown(knownTestWorld(), x, 1, z, Earth);
                setKnown(knownTestWorld(), x, 2, z, (x >= 5 && x <= 8 && z >= 5 && z <= 8) ? Water : Grass);
                setKnown(knownTestWorld(), x, 3, z, (x >= 12) ? Fog : Air);
            }
    }
    std::vector<MeshVertex> vertices() const {
        return std::vector<MeshVertex>(mesh.mesh.vertices, mesh.mesh.vertices + mesh.mesh.vertexHigh + 1);
    }

    // Checks every vertex against `before`: water faces carry the tile window at (a, b), all else is equal.
    void expectWaterWindow(const std::vector<MeshVertex>& before, double a, double b) {
        const float lo = 1.0f / 4096, hi = 255.0f / 4096;
        int r = 0, waterFaces = 0;
        for (int i = 0; i < mesh.faceRecordCount; ++i) {
            const FaceRecord& record = mesh.faceRecords[i];
            for (int k = 0; k < record.faceCount; ++k, r += 4) {
                for (int c = 0; c < 4; ++c) {
                    const MeshVertex& now = mesh.mesh.vertices[r + c];
                    const MeshVertex& was = before[r + c];
                    EXPECT_EQ(std::memcmp(&now, &was, 24), 0) << "position or normal moved at " << r + c;
                    if (record.code != Water) {
                        EXPECT_EQ(now.u, was.u);
                        EXPECT_EQ(now.v, was.v);
                        continue;
                    }
                    float u = (float)((3 + a) / 16), v = (float)(1 - b / 16 - 1.0 / 16);
                    EXPECT_NEAR(now.u, u + (c < 2 ? lo : hi), 1e-6f) << r + c;
                    EXPECT_NEAR(now.v, v + (c == 1 || c == 2 ? hi : lo), 1e-6f) << r + c;
                }
                if (record.code == Water) ++waterFaces;
            }
        }
        EXPECT_GT(waterFaces, 0);
    }
};

} // namespace

TEST_F(Pond, AtTimeZeroWaterShowsTheTileOneToTheRightAndHalfDown) {
    for (int hide : {0, -1}) {
        mesh.hideFog = hide;
        rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
        std::vector<MeshVertex> before = vertices();
        animateWater(mesh, 0);
        expectWaterWindow(before, 1.0, 0.5); // u 0.25 + 1/4096 .. 255/4096, v 0.90625 + 1/4096 ..

        // A quarter turn later the window has slid half a tile back in u and half a tile down in v.
        animateWater(mesh, 1257);
        expectWaterWindow(before, (std::cos(1257 / 800.0) + 1) / 2, (std::sin(1257 / 800.0) + 1) / 2);
    }
}

// The water faces are counted with and without the fog after them, and none in a mesh without water.
TEST_F(Pond, CountsItsWaterFaces) {
    for (int hide : {0, -1}) {
        mesh.hideFog = hide;
        rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
        EXPECT_EQ(waterFaceCount(mesh), 16) << "the pond's tops, hideFog " << hide; // sides meet grass
    }
    for (int x = 5; x <= 8; ++x)
        for (int z = 5; z <= 8; ++z) setKnown(knownTestWorld(), x, 2, z, Grass);
    rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
    EXPECT_EQ(waterFaceCount(mesh), 0);
    WorldMesh empty;
    constructWorldMesh(empty);
    EXPECT_EQ(waterFaceCount(empty), 0);
    destroyWorldMesh(empty);
}

// Over a whole turn, ms by ms: while the step stays the same the water's window has moved less than a
// texel (1/256 of the atlas) from where it was when the step last changed, so a frame drawn at each change
// misses no texel's move; and it changes no more often than that, some 14 times a second at most.
TEST_F(Pond, TheWaterStepChangesWithEveryTexelTheWindowMoves) {
    rebuildWorldMesh(mesh, knownTestWorld(), Vector3(1, 1, 1), Vector3(16, 12, 16));
    int r = 0; // the first vertex of the first water face
    for (int i = 0; i < mesh.faceRecordCount && mesh.faceRecords[i].code != Water; ++i)
        r += 4 * mesh.faceRecords[i].faceCount;
    auto window = [&](int32_t ms) {
        animateWater(mesh, ms);
        return std::make_pair(mesh.mesh.vertices[r].u * 256.0, mesh.mesh.vertices[r].v * 256.0);
    };
    int32_t changedAt = 0, changes = 0, inLastSecond = 0, mostInASecond = 0;
    std::vector<int32_t> changeTimes;
    auto last = window(0);
    for (int32_t ms = 1; ms <= 5027; ++ms) { // 1600 * pi: one turn
        const auto now = window(ms);
        if (waterAnimationStep(ms) != waterAnimationStep(changedAt)) {
            changedAt = ms, last = now, ++changes;
            changeTimes.push_back(ms);
            continue;
        }
        EXPECT_LT(std::fabs(now.first - last.first), 1.0 + 1e-3) << ms << " ms, since " << changedAt;
        EXPECT_LT(std::fabs(now.second - last.second), 1.0 + 1e-3) << ms << " ms, since " << changedAt;
    }
    for (size_t i = 0, j = 0; i < changeTimes.size(); ++i) {
        while (changeTimes[i] - changeTimes[j] >= 1000) ++j;
        inLastSecond = (int32_t)(i - j + 1);
        mostInASecond = std::max(mostInASecond, inLastSecond);
    }
    EXPECT_GE(changes, 2 * 2 * 16 - 4) << "each axis crosses its 16 texels twice a turn";
    EXPECT_LE(mostInASecond, 15);
}

TEST_F(Pond, LeavesEmptyMeshesAlone) {
    WorldMesh empty;
    constructWorldMesh(empty);
    animateWater(empty, 123);
    EXPECT_EQ(empty.mesh.vertices, nullptr);
    destroyWorldMesh(empty);
}

// The flat fog colour is the generated fog tile's: the alpha-weighted mean colour and the mean alpha,
// to within rounding.
TEST(FogColour, IsTheFogTilesMean) {
    ImageBuffer* atlas = makeTerrainAtlas();
    ASSERT_NE(atlas, nullptr);
    double alpha = 0, weighted[3] = {0, 0, 0};
    const int left = (Fog % 16) * tileSize, top = (Fog / 16) * tileSize;
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
            const Colour c = getPixel(*atlas, left + x, top + y);
            alpha += c.a;
            weighted[0] += c.r * c.a, weighted[1] += c.g * c.a, weighted[2] += c.b * c.a;
        }
    freeImage(atlas);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(fogTileColour[k], weighted[k] / alpha, 0.5) << k;
    EXPECT_NEAR(fogTileColour[3], alpha / (tileSize * tileSize), 0.5);
}
