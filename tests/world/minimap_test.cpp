// The minimap picture and relief, built from a known world with a few columns set by hand.
#include "world/minimap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/sim/world_fixture.h"

namespace {

uint32_t colourOf(uint8_t code) { return blockColour[code]; }

// Empties column (x, z) of the known world and puts block code at height top (none for top 0).
void setColumn(World& world, int x, int z, int top, uint8_t code) {
    for (int y = 1; y <= world.height; ++y) setKnown(world, x, y, z, Air);
    if (top > 0) setKnown(world, x, top, z, code);
}

// The fixture owns the minimap it builds and frees it when the test ends; the names are its two parts.
class MinimapTest : public testing::Test {
  protected:
    MinimapTest() { constructMinimap(minimap); }
    ~MinimapTest() override { freeMinimap(minimap); }

    Minimap minimap;
    MinimapImage& minimapImage = minimap.image;
    Mesh& lowDetailTerrain = minimap.lowDetailTerrain;

    uint32_t pixel(int px, int pz) { return minimapImage.words[(size_t)px + 256 * (size_t)pz]; }
    float heightAt(int gx, int gz) { return lowDetailTerrain.vertices[33 * gz + gx].position.y; }

    void SetUp() override {
        World& world = useDefaultWorld(); // known world wholly unseen: Border inside, Air in the ring and at y = 0
        setColumn(world, 1, 1, 3, Grass);  // pixel (0, 0) and relief vertex (0, 0)
        setColumn(world, 5, 1, 17, Water); // pixel (1, 0)
        setColumn(world, 9, 1, 0, Air);    // pixel (2, 0): nothing but air
        setColumn(world, 1021, 1021, 9, Stone);  // pixel (255, 255)
        setColumn(world, 1024, 1024, 30, Earth); // between samples: must not show
        buildMinimap(minimapImage, lowDetailTerrain, world, 0.25f);
    }
};

} // namespace

TEST_F(MinimapTest, PixelsShowTheTopBlockOfEveryFourthColumn) {
    ASSERT_EQ(minimapImage.width, 256);
    ASSERT_EQ(minimapImage.height, 256);
    ASSERT_EQ(minimapImage.words.size(), 65537u);
    EXPECT_EQ(pixel(0, 0), colourOf(Grass));
    EXPECT_EQ(pixel(1, 0), colourOf(Water));
    EXPECT_EQ(pixel(2, 0), colourOf(Air)) << "an all-air column shows the air below it";
    EXPECT_EQ(pixel(2, 0), 0u);
    EXPECT_EQ(pixel(255, 255), colourOf(Stone));
    EXPECT_EQ(pixel(3, 0), colourOf(Border)) << "unexplored: black";
    const uint8_t* black = (const uint8_t*)&minimapImage.words[256 * 100 + 100];
    EXPECT_EQ(black[0] | black[1] | black[2], 0);
    EXPECT_EQ(black[3], 255);
    EXPECT_EQ(minimapImage.words[65536], 0u) << "the spare word";
}

TEST_F(MinimapTest, ReliefFollowsTheTopsOfEveryThirtySecondColumnAtTheWorldsScale) {
    ASSERT_EQ(lowDetailTerrain.vertexHigh + 1, 33 * 33);
    EXPECT_FLOAT_EQ(heightAt(0, 0), 3.0f / 512);
    EXPECT_FLOAT_EQ(heightAt(1, 0), 40.0f / 512) << "an unexplored column stands at full height";
    EXPECT_FLOAT_EQ(heightAt(16, 16), 40.0f / 512);
    for (int i = 0; i <= 32; ++i) {
        EXPECT_EQ(heightAt(32, i), 0) << "the border column, row " << i;
        EXPECT_EQ(heightAt(i, 32), 0) << "the border row, column " << i;
    }
    const Vector3 farCorner = lowDetailTerrain.vertices[33 * 33 - 1].position;
    EXPECT_FLOAT_EQ(farCorner.x, 2);
    EXPECT_FLOAT_EQ(farCorner.z, 2);
}

// The normals were worked out on heights four times the final ones: each is steeper than the normal
// of the mesh as it finally stands.
TEST_F(MinimapTest, ReliefShadingIsExaggerated) {
    Mesh flat;
    constructMesh(flat);
    allocateMesh(flat, lowDetailTerrain.vertexHigh + 1, lowDetailTerrain.indexHigh + 1);
    std::memcpy(flat.vertices, lowDetailTerrain.vertices,
                sizeof(MeshVertex) * (lowDetailTerrain.vertexHigh + 1));
    std::memcpy(flat.indices, lowDetailTerrain.indices, sizeof(uint32_t) * (lowDetailTerrain.indexHigh + 1));
    computeNormals(flat);
    const int slope = 33 * 0 + 0; // the grass column beside an unexplored one
    EXPECT_LT(lowDetailTerrain.vertices[slope].normal.y, flat.vertices[slope].normal.y - 0.01f);
    EXPECT_NEAR(lowDetailTerrain.vertices[33 * 20 + 20].normal.y, 1, 1e-6) << "level ground stays level";
    destroyMesh(flat);
}

TEST(GridMesh, ThirtyTwoSquaresEachWay) {
    Mesh mesh;
    constructMesh(mesh);
    buildGridMesh(mesh, 32, 32);
    ASSERT_EQ(mesh.vertexHigh + 1, 1089);
    ASSERT_EQ(mesh.indexHigh + 1, 6144);
    const MeshVertex& v = mesh.vertices[33];
    EXPECT_EQ(v.position, Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(v.u, 0);
    EXPECT_FLOAT_EQ(v.v, 1.0f / 32);
    EXPECT_FLOAT_EQ(mesh.vertices[1088].u, 1);
    // Every triangle is counter-clockwise seen from above, and every index names a vertex.
    for (int i = 0; i <= mesh.indexHigh; i += 3) {
        for (int k = 0; k < 3; ++k) ASSERT_LE(mesh.indices[i + k], 1088u);
        Vector3 a = mesh.vertices[mesh.indices[i]].position, b = mesh.vertices[mesh.indices[i + 1]].position,
                c = mesh.vertices[mesh.indices[i + 2]].position;
        Vector3 e = b - a, f = c - a;
        EXPECT_GT(e.z * f.x - e.x * f.z, 0) << "triangle " << i / 3; // the y of e x f
    }
    buildGridMesh(mesh, 0, 4);
    EXPECT_EQ(mesh.vertexHigh, -1) << "no squares, no mesh";
    // Either array failing leaves the mesh empty, not half filled.
    for (int32_t failAfter : {0, 1}) {
        buildGridMesh(mesh, 32, 32);
        AllocationFaults faults;
        faults.failAfter = failAfter;
        buildGridMesh(mesh, 32, 32, &faults);
        EXPECT_TRUE(mesh.vertices == nullptr && mesh.indices == nullptr) << failAfter;
        EXPECT_TRUE(mesh.vertexHigh == -1 && mesh.indexHigh == -1) << failAfter;
    }
    destroyMesh(mesh);
}

// A world whose sides are not a multiple of the sampling steps still reads only its own grid (the
// sanitizer build would see a stray read).
TEST(Minimap, OddWorldSizesStayInsideTheGrid) {
    Minimap minimap;
    constructMinimap(minimap);
    const MinimapImage& minimapImage = minimap.image;
    for (int size : {30, 37, 64}) {
        World& world = useSmallWorld(size, size + 3, 12);
        buildMinimap(minimap.image, minimap.lowDetailTerrain, world, 0.25f);
        EXPECT_GE(minimapImage.words.size(), (size_t)minimapImage.width * minimapImage.height) << size;
    }
    freeMinimap(minimap);
}

// Scales that make no picture, or one too large to hold (a petabyte at 1e6), an absent known grid and
// a degenerate relief leave the picture and the relief empty; a sound build after them is whole again.
TEST(Minimap, UnusableScalesAndWorldsLeaveItEmpty) {
    MinimapImage image = {};
    Mesh relief = {nullptr, -1, nullptr, -1};
    World& world = useSmallWorld(64, 64, 12);
    const float scales[] = {1e6f, 0, -0.25f, NAN, INFINITY};
    for (float scale : scales) {
        buildMinimap(image, relief, world, 0.25f);
        ASSERT_EQ(image.width, 16);
        buildMinimap(image, relief, world, scale);
        EXPECT_EQ(image.width, 0) << scale;
        EXPECT_EQ(image.height, 0) << scale;
        EXPECT_TRUE(image.words.empty()) << scale;
        EXPECT_EQ(relief.vertexHigh, -1) << scale;
        EXPECT_EQ(relief.vertices, nullptr) << scale;
    }
    freeGrid(world.knownGrid);
    buildMinimap(image, relief, world, 0.25f);
    EXPECT_EQ(image.width, 0);

    buildGridMesh(relief, 1 << 20, 1 << 20);
    EXPECT_EQ(relief.vertices, nullptr);
    World& again = useSmallWorld(64, 64, 12);
    buildMinimap(image, relief, again, 0.25f);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(relief.vertexHigh + 1, 3 * 3);
    destroyMesh(relief);
}

TEST(MinimapModel, FloatsInTheLowerLeftWithTheViewMarkerAtTheViewBox) {
    Camera c;
    initCamera(c);
    setCameraStartPose(c);
    Vector3 m = minimapCentre(c);
    Vector3 expected = c.eye + 10 * c.forward - 3 * c.right - 3 * c.up;
    EXPECT_NEAR(m.x, expected.x, 1e-5);
    EXPECT_NEAR(m.y, expected.y, 1e-5);
    EXPECT_NEAR(m.z, expected.z, 1e-5);
    Vector3 corner = viewMarkerCorner(m, Vector3(480, 11, 480)) - m;
    EXPECT_NEAR(corner.x, -0.0625f, 1e-6);
    EXPECT_NEAR(corner.y, 0.021484375f, 1e-6);
    EXPECT_NEAR(corner.z, -0.0625f, 1e-6);
    Vector3 centred = viewMarkerCorner(Vector3(0, 0, 0), Vector3(512, 0, 1024));
    EXPECT_EQ(centred, Vector3(0, 0, 1)) << "world x and z 512 at the model's centre, 512 cells a unit";
}

// Drawing in what a step explored gives the picture a whole new build would: on the default world at
// the game's scale and on small worlds whose sides no sampling step divides, with the eye anywhere
// (corners and edges too), the reach's ends falling on sampled columns and between them.
TEST(MinimapExplore, ColumnsDrawnInMatchAWholeBuild) {
    const struct {
        int sizeX, sizeZ;
        float scale;
    } worlds[] = {{1024, 1024, 0.25f}, {37, 41, 0.25f}, {30, 33, 0.3f}};
    for (const auto& w : worlds) {
        World& world = w.sizeX == 1024 ? useDefaultWorld() : useSmallWorld(w.sizeX, w.sizeZ, 12);
        Minimap drawnIn, built;
        constructMinimap(drawnIn);
        constructMinimap(built);
        buildMinimap(drawnIn.image, drawnIn.lowDetailTerrain, world, w.scale);
        ASSERT_GT(drawnIn.image.width, 0);
        bool anyChanged = false;
        const Cell eyes[] = {Cell(1, 5, 1), Cell(w.sizeX / 2, 5, w.sizeZ / 3), Cell(w.sizeX, 5, w.sizeZ),
                             Cell(w.sizeX / 3, 5, w.sizeZ)};
        for (const Cell& eye : eyes)
            for (int reach : {0, 5, 6, 21}) {
                // The columns within reach become stone of a height their place decides.
                for (int x = std::max(1, eye.x - reach); x <= std::min(w.sizeX, eye.x + reach); ++x)
                    for (int z = std::max(1, eye.z - reach); z <= std::min(w.sizeZ, eye.z + reach); ++z)
                        setColumn(world, x, z, 1 + (x * 7 + z) % 9, (x + z) % 2 ? Stone : Grass);
                drawnIn.image.changed = 0;
                minimapExploreAround(drawnIn.image, world, eye, reach);
                anyChanged |= drawnIn.image.changed != 0;
                buildMinimap(built.image, built.lowDetailTerrain, world, w.scale);
                ASSERT_EQ(drawnIn.image.words, built.image.words)
                    << w.sizeX << " x " << w.sizeZ << ", eye " << eye.x << ", " << eye.z << ", reach " << reach;
            }
        EXPECT_TRUE(anyChanged) << "the draw-ins said they changed nothing";
        freeMinimap(drawnIn);
        freeMinimap(built);
    }
}

// A column that no pixel samples, one outside the world, and a picture not built change nothing.
TEST(MinimapExplore, ColumnsNoPixelShowsChangeNothing) {
    World& world = useSmallWorld(64, 64, 12);
    Minimap minimap;
    constructMinimap(minimap);
    EXPECT_FALSE(minimapExploreColumn(minimap.image, world, 5, 5)) << "no picture yet";
    minimapExploreAround(minimap.image, world, Cell(5, 5, 5), 21);
    EXPECT_TRUE(minimap.image.words.empty());
    buildMinimap(minimap.image, minimap.lowDetailTerrain, world, 0.25f);
    const std::vector<uint32_t> before = minimap.image.words;
    for (int x : {2, 3, 4}) setColumn(world, x, 5, 4, Stone);
    for (int c : {-5, 0, 2, 3, 4, 65, 66, 1 << 30})
        EXPECT_FALSE(minimapExploreColumn(minimap.image, world, c, 5)) << c;
    EXPECT_EQ(minimap.image.words, before);
    setColumn(world, 5, 5, 4, Stone);
    EXPECT_TRUE(minimapExploreColumn(minimap.image, world, 5, 5));
    EXPECT_FALSE(minimapExploreColumn(minimap.image, world, 5, 5)) << "drawn already";
    EXPECT_EQ(minimap.image.words[1 + 16 * 1], blockColour[Stone]);
    freeMinimap(minimap);
}
