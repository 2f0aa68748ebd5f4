// Picking in a real GL context: the mouse line against unit bodies and the world mesh's face records.
#include "units/picking.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "render/camera.h"
#include "sim/grid.h"
#include "sim/unit.h"
#include "tests/sim/unit_world_fixture.h"
#include "tests/sim/world_fixture.h"
#include "tests/support/gl_fixture.h"
#include "units/unit_meshes.h"

namespace {

constexpr int32_t screenWidth = 800, screenHeight = 600; // the test window
const Vector3 centre(400, 300, 0); // the mouse at the middle of the 800 x 600 window

// What the picks read: a camera, a roster, its meshes and the unit picks' scratch, fresh for every test.
class PickTest : public testing::Test {
  protected:
    Camera camera{};
    OwnedRoster unitRoster;
    OwnedUnitMeshes unitMeshes;
    PickScratch scratch;
};

// A perspective camera at eye looking along +z, in view-box coordinates.
void lookAlongZ(Camera& camera, const Vector3& eye) {
    initCamera(camera);
    camera.eye = eye;
    camera.target = eye + Vector3(0, 0, 20);
    glViewport(0, 0, screenWidth, screenHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, (double)screenWidth / screenHeight, 1, 2048);
    applyCamera(camera);
}

// Window pixels as object x and y (y up, the modelview the identity): projections come out exact.
void pixelProjection() { loadPixelProjection(screenWidth, screenHeight); }

FaceRecord record(int x, int y, int z, uint8_t code, uint8_t faceMask) {
    FaceRecord r = {};
    r.cellX = x;
    r.cellY = y;
    r.cellZ = z;
    r.code = code;
    r.faceMask = faceMask;
    return r;
}

BlockPick pickAmong(const Camera& camera, std::vector<FaceRecord> records, const Vector3& mouse) {
    WorldMesh mesh = {};
    mesh.faceRecords = records.data();
    mesh.faceRecordCount = (int32_t)records.size();
    return pickBlock(mesh, camera, mouse, screenHeight);
}

void expectCell(const BlockPick& pick, const Vector3& cell) {
    EXPECT_EQ(pick.cell == cell, -1) << toText(pick.cell) << " instead of " << toText(cell);
}

class Units : public PickTest {
  protected:
    void SetUp() override {
        setUpUnitMeshes(unitMeshes, unitRoster);
        resizeRoster(unitRoster, 2);
        for (int i = 1; i <= 2; ++i) unitRoster.slots[i].boxSize = Cell(1, 2, 1);
        lookAlongZ(camera, Vector3(0.45f, 1, -10)); // off the body's vertical edge at x 0.5
    }
    void place(const Cell& one, const Cell& two) {
        unitRoster.slots[1].position = one;
        unitRoster.slots[2].position = two;
    }
};


class PickBlock : public PickTest {};
class PickMeshTriangle : public PickTest {};
class UnprojectMouse : public PickTest {};

} // namespace

TEST_F(PickBlock, FindsTheNearestVisibleFaceOnTheMouseLine) {
    lookAlongZ(camera, Vector3(0.5f, 0.5f, -10));
    const uint8_t all = 63;
    // Listed far first: the nearer block wins whatever the order.
    BlockPick nearer = pickAmong(camera, {record(0, 0, 8, Stone, all), record(0, 0, 5, Grass, all)}, centre);
    expectCell(nearer, Vector3(0, 0, 5));
    EXPECT_NEAR(nearer.point.z, 5, 1e-4f); // on its -z face
    EXPECT_NEAR(nearer.point.x, 0.5f, 0.01f);

    // Only the faces in the mask count: without its -z and -y faces the block is hit on its +z face.
    BlockPick back = pickAmong(camera, {record(0, 0, 5, Grass, 63 - 16 - 4)}, centre);
    EXPECT_NEAR(back.point.z, 6, 1e-4f);

    // Fog is never picked, even alone under the pointer; what lies behind it is.
    expectCell(pickAmong(camera, {record(0, 0, 5, Fog, all)}, centre), Vector3(-1, -1, -1));
    expectCell(pickAmong(camera, {record(0, 0, 5, Fog, all), record(0, 0, 9, Water, all)}, centre), Vector3(0, 0, 9));

    // Unexplored space is drawn behind all that is explored, so an explored block behind it on the line
    // is the one picked; alone, it is picked as any block.
    expectCell(pickAmong(camera, {record(0, 0, 5, Border, all), record(0, 0, 9, Grass, all)}, centre),
               Vector3(0, 0, 9));
    expectCell(pickAmong(camera, {record(0, 0, 5, Border, all), record(0, 0, 9, Border, all)}, centre),
               Vector3(0, 0, 5));

    // A block behind the camera on the same line, nearer to the eye, is the one picked.
    expectCell(pickAmong(camera, {record(0, 0, 5, Stone, all), record(0, 0, -13, Stone, all)}, centre),
               Vector3(0, 0, -13));

    // Sky: nothing under the pointer reports the far sentinel.
    BlockPick sky = pickAmong(camera, {record(0, 0, 5, Stone, all)}, Vector3(20, 20, 0));
    expectCell(sky, Vector3(-1, -1, -1));
    EXPECT_EQ(sky.point == camera.eye + Vector3(100000, 100000, 100000), -1);
    expectCell(pickAmong(camera, {}, centre), Vector3(-1, -1, -1));

    // Cells beyond the planes worked out in advance are tested one by one, with the same result.
    lookAlongZ(camera, Vector3(200.5f, -99.5f, -10));
    expectCell(pickAmong(camera, {record(200, -100, 300, Stone, all), record(200, -100, 70, Stone, 16)}, centre),
               Vector3(200, -100, 70));
}

// An orthographic view straight along -z with the camera's eye at (0, 0.1, 0): the mouse line through
// the window's middle column runs in the plane x = 0, so d.x is exactly 0 there.
TEST_F(PickBlock, ALineInAFacesPlaneMissesItWithoutAnUndefinedCrossing) {
    initCamera(camera);
    camera.eye = Vector3(0, 0.1f, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-400, 400, -300, 300, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Vector3 mouse(400, 300, 0); // window row 299, one below the middle
    Vector3 d = unprojectMouse(mouse.x, mouse.y, 0, screenHeight) - camera.eye;
    ASSERT_EQ(d.x, 0);
    // The line runs along (0, -1.1, -1): it crosses z = -5 at y = -5.4, in cell row -6.
    // The -x face of these cells lies in x = 0, the line's own plane: 0 / 0 there, and never a hit.
    expectCell(pickAmong(camera, {record(0, -6, -6, Stone, FaceMinusX), record(0, -6, -5, Stone, FaceMinusX)}, mouse),
               Vector3(-1, -1, -1));
    expectCell(pickAmong(camera, {record(0, -6, -6, Stone, FaceMinusX | FacePlusZ)}, mouse), Vector3(0, -6, -6));
}

TEST_F(Units, NoUnitInTheViewBoxGivesNone) {
    place(Cell(0, 0, 5), Cell(0, 0, 8));
    UnitPick pick = pickUnit(unitRoster, unitMeshes, camera, Vector3(1, 0, 0), Vector3(63, 20, 63), centre, screenHeight, scratch);
    EXPECT_EQ(pick.unit, -1);
    EXPECT_EQ(pick.point == Vector3(0, 0, 0), -1);
    EXPECT_EQ(pickUnit(unitRoster, unitMeshes, camera, Vector3(0, 0, 0), Vector3(63, 20, 63), Vector3(20, 20, 0), screenHeight, scratch).unit, -1); // sky
}

TEST_F(Units, TheNearerUnitWinsAndATieGoesToTheLowerIndex) {
    place(Cell(0, 0, 8), Cell(0, 0, 5));
    UnitPick nearer = pickUnit(unitRoster, unitMeshes, camera, Vector3(0, 0, 0), Vector3(63, 20, 63), centre, screenHeight, scratch);
    EXPECT_EQ(nearer.unit, 2);
    EXPECT_NEAR(nearer.point.z, 5.1f, 0.05f); // the body's front, in view-box coordinates
    EXPECT_NEAR(nearer.point.y, 1, 0.03f);

    place(Cell(0, 0, 5), Cell(0, 0, 5));
    EXPECT_EQ(pickUnit(unitRoster, unitMeshes, camera, Vector3(0, 0, 0), Vector3(63, 20, 63), centre, screenHeight, scratch).unit, 1);
}

TEST_F(Units, TheViewBoxCornersAreInclusive) {
    place(Cell(0, 0, 5), Cell(60, 0, 5));
    struct Case {
        Vector3 viewMax;
        int32_t unit;
    } cases[] = {
        {Vector3(63, 20, 5), 1}, {Vector3(63, 20, 4), -1}, {Vector3(0, 0, 63), 1}, {Vector3(63, -1, 63), -1}};
    for (const Case& c : cases)
        EXPECT_EQ(pickUnit(unitRoster, unitMeshes, camera, Vector3(0, 0, 0), c.viewMax, centre, screenHeight, scratch).unit, c.unit) << toText(c.viewMax);
    // With the min corner one cell further on, the unit lies below it.
    EXPECT_EQ(pickUnit(unitRoster, unitMeshes, camera, Vector3(0, 0, 6), Vector3(63, 20, 63), centre, screenHeight, scratch).unit, -1);
}

TEST_F(PickMeshTriangle, APointerOnAProjectedEdgeMisses) {
    pixelProjection();
    Mesh mesh;
    constructMesh(mesh);
    allocateMesh(mesh, 3, 3);
    // Window rows from the top are 599 - y: the edge from (300, 300) to (500, 300) lies on row 299.
    mesh.vertices[0].position = Vector3(300, 300, 0);
    mesh.vertices[1].position = Vector3(500, 300, 0);
    mesh.vertices[2].position = Vector3(400, 400, 0);
    for (uint32_t i = 0; i < 3; ++i) mesh.indices[i] = i;
    struct Case {
        Vector3 mouse;
        int32_t start;
    } cases[] = {{Vector3(400, 299, 0), -1}, {Vector3(400, 298, 0), 0}, {Vector3(400, 300, 0), -1}};
    for (const Case& c : cases)
        EXPECT_EQ(pickMeshTriangle(mesh, c.mouse, screenHeight, scratch).triangleStart, c.start) << c.mouse.y;
    std::swap(mesh.indices[0], mesh.indices[1]); // the other winding is hit alike
    EXPECT_EQ(pickMeshTriangle(mesh, Vector3(400, 298, 0), screenHeight, scratch).triangleStart, 0);
    destroyMesh(mesh);
}

TEST_F(UnprojectMouse, TheTopLeftPixelIsTheLastWindowRow) {
    pixelProjection();
    Vector3 p = unprojectMouse(0, 0, 0, screenHeight);
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, (float)(screenHeight - 1));
}

namespace {

// The block search face by face, each plane crossing worked out where it is needed: what pickBlock's
// shared crossings and layer reach must reproduce exactly.
BlockPick pickBlockFaceByFace(const WorldMesh& mesh, const Camera& camera, const Vector3& mouse) {
    const Vector3 eye = camera.eye;
    Vector3 d = unprojectMouse(mouse.x, mouse.y, 0, screenHeight) - eye;
    Vector3 best[2] = {eye + Vector3(100000, 100000, 100000), eye + Vector3(100000, 100000, 100000)};
    int32_t bestRecord[2] = {-1, -1}; // explored, unexplored
    for (int32_t j = 0; j < mesh.faceRecordCount; ++j) {
        const FaceRecord& r = mesh.faceRecords[j];
        if (r.code == Fog) continue;
        const int u = r.code == Border;
        const float cell[3] = {(float)r.cellX, (float)r.cellY, (float)r.cellZ};
        const float e[3] = {eye.x, eye.y, eye.z}, dir[3] = {d.x, d.y, d.z};
        for (int k = 0; k < 6; ++k) {
            if (!(r.faceMask & (1 << k))) continue;
            int axis = k / 2;
            if (dir[axis] == 0) continue;
            float t = (cell[axis] + (float)(k % 2) - e[axis]) / dir[axis];
            Vector3 p = d * t + eye;
            const float floors[3] = {std::floor(p.x), std::floor(p.y), std::floor(p.z)};
            bool hit = true;
            for (int other = 0; other < 3; ++other)
                if (other != axis && floors[other] != cell[other]) hit = false;
            if (hit && length(p - eye) < length(best[u] - eye)) {
                best[u] = p;
                bestRecord[u] = j;
            }
        }
    }
    const int u = bestRecord[0] < 0 ? 1 : 0;
    if (bestRecord[u] < 0) return {best[u], Vector3(-1, -1, -1)};
    const FaceRecord& r = mesh.faceRecords[bestRecord[u]];
    return {best[u], Vector3((float)r.cellX, (float)r.cellY, (float)r.cellZ)};
}

} // namespace

// The start view box of the generated, explored world, seen from the start camera, from one orbited
// a third of a turn and tilted up to level (where the middle rows' lines run almost level), every 20
// pixels of the window.
TEST_F(PickBlock, AgreesWithTheFaceByFaceSearchOverTheStartView) {
    const World& world = useExploredDefaultWorld();
    WorldMesh mesh;
    constructWorldMesh(mesh);
    rebuildWorldMesh(mesh, world, Vector3(480, 11, 480), Vector3(543, 31, 543));
    ASSERT_GT(mesh.faceRecordCount, 10000);

    for (int pose = 0; pose < 3; ++pose) {
        initCamera(camera);
        setCameraStartPose(camera);
        if (pose >= 1) cameraTurn(camera, Vector3(0, 1, 0), 2.1f);
        if (pose == 2) cameraPitch(camera, -0.5235988f);
        glViewport(0, 0, screenWidth, screenHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45, (double)screenWidth / screenHeight, 1, 2048);
        applyCamera(camera);
        int hits = 0;
        for (int y = 0; y < screenHeight; y += 20)
            for (int x = 0; x < screenWidth; x += 20) {
                Vector3 mouse((float)x, (float)y, 0);
                BlockPick fast = pickBlock(mesh, camera, mouse, screenHeight), plain = pickBlockFaceByFace(mesh, camera, mouse);
                ASSERT_EQ(fast.cell == plain.cell, -1) << pose << ": " << x << ", " << y;
                ASSERT_EQ(fast.point == plain.point, -1) << pose << ": " << x << ", " << y;
                hits += fast.cell.x != -1;
            }
        EXPECT_GT(hits, 100) << pose;
    }
    destroyWorldMesh(mesh);
}
