// The drag cursor's crossing with the plane of the drag's layer, for every kind of mouse line, the
// view box's clamps at every limit of the world, the next idle unit and the follow.
#include "app/view.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/app/game_fixture.h"
#include "tests/sim/unit_world_fixture.h"
#include "units/unit_drawing.h"

// Each case sends a line from one eye through a second point and expects the cell where it meets
// the plane, with x and z cut to 0..63 and y 0. The first falls 25 to the plane, 1 per step, so x
// = 10.5 + 25 = 35.5, cell 35.
TEST(CursorOverPlane, ClampsEveryCrossingIntoTheBoxWithoutLeavingFloatingPoint) {
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3 eye(10.5f, 30, 10.5f);
    struct Case {
        const char* what;
        Vector3 through;
        // Setting this to the eye's height, 30, makes the level line's crossing 0 / 0, which must
        // give cell 0.
        float planeY;
        Vector3 cell;
    } cases[] = {
        {"down onto the plane", Vector3(11.5f, 29, 12.5f), 5, Vector3(35, 0, 60)},
        {"down, past the far bound", Vector3(13.5f, 29, 10.5f), 5, Vector3(63, 0, 10)},
        {"down, before the near bound", Vector3(9.5f, 29, 8.5f), 5, Vector3(0, 0, 0)},
        {"upward: the crossing lies behind the eye", Vector3(11.5f, 31, 11.5f), 5, Vector3(0, 0, 0)},
        {"level, off the plane: infinite", Vector3(11.5f, 30, 9.5f), 5, Vector3(0, 0, 63)},
        {"level, in the plane: undefined", Vector3(11.5f, 30, 11.5f), 30, Vector3(0, 0, 0)},
        {"through a far point: infinite", Vector3(inf, 29, -inf), 5, Vector3(63, 0, 0)},
    };
    for (const Case& c : cases) {
        Vector3 cell = cursorOverPlane(eye, c.through, c.planeY, 63, 63);
        // Vector3's == gives -1 for equal vectors, not 1.
        EXPECT_EQ(cell == c.cell, -1) << c.what << ": " << toText(cell);
    }
}

// A world of three different extents, so that no axis can borrow another's limit: the box's min corner
// runs from (1, -19, 1) to (sizeX - 63, height - 20, sizeZ - 63), where its max corner meets the far
// side of the world; below layer 1 the box's own bottom stays at layer 1.
class ViewBoxClamp : public GameTest {};

TEST_F(ViewBoxClamp, HoldsTheBoxInsideTheWorldOnEveryAxis) {
    game.sim.world.sizeX = 200;
    game.sim.world.sizeZ = 300;
    game.sim.world.height = 40;
    struct Case {
        const char* what;
        Vector3 origin, clamped; // the view origin asked for and as the clamps leave it
        Vector3 min, max;        // the view box it gives
    } cases[] = {
        {"inside", {50, 10, 60}, {50, 10, 60}, {50, 10, 60}, {113, 30, 123}},
        {"far x, exactly at the limit", {137, 10, 60}, {137, 10, 60}, {137, 10, 60}, {200, 30, 123}},
        {"far x, just past", {137.5f, 10, 60}, {137, 10, 60}, {137, 10, 60}, {200, 30, 123}},
        {"far x, way past", {5000, 10, 60}, {137, 10, 60}, {137, 10, 60}, {200, 30, 123}},
        {"near x", {0.5f, 10, 60}, {1, 10, 60}, {1, 10, 60}, {64, 30, 123}},
        {"far z, exactly at the limit", {50, 10, 237}, {50, 10, 237}, {50, 10, 237}, {113, 30, 300}},
        {"far z, way past", {50, 10, 5000}, {50, 10, 237}, {50, 10, 237}, {113, 30, 300}},
        {"near z", {50, 10, -3}, {50, 10, 1}, {50, 10, 1}, {113, 30, 64}},
        {"top, exactly at the limit", {50, 20, 60}, {50, 20, 60}, {50, 20, 60}, {113, 40, 123}},
        {"top, past", {50, 20.5f, 60}, {50, 20, 60}, {50, 20, 60}, {113, 40, 123}},
        {"bottom, the lowest origin", {50, -19, 60}, {50, -19, 60}, {50, 1, 60}, {113, 1, 123}},
        {"bottom, past", {50, -100, 60}, {50, -19, 60}, {50, 1, 60}, {113, 1, 123}},
        {"every far corner at once", {1e9f, 1e9f, 1e9f}, {137, 20, 237}, {137, 20, 237}, {200, 40, 300}},
        {"every near corner at once", {-1e9f, -1e9f, -1e9f}, {1, -19, 1}, {1, 1, 1}, {64, 1, 64}},
    };
    for (const Case& c : cases) {
        viewBox = viewBoxAt(Vector3(2, 2, 2)); // elsewhere, so that every case moves the box
        run.worldMeshDirty = 0;
        viewOrigin = c.origin;
        keepViewBoxInWorld(game);
        EXPECT_EQ(viewOrigin == c.clamped, -1) << c.what << ": origin " << toText(viewOrigin);
        EXPECT_EQ(viewBox.min == c.min, -1) << c.what << ": min " << toText(viewBox.min);
        EXPECT_EQ(viewBox.max == c.max, -1) << c.what << ": max " << toText(viewBox.max);
        EXPECT_NE(run.worldMeshDirty, 0) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------------
// Next idle unit and follow
// ---------------------------------------------------------------------------------------------------

// Three units of the player's on the floor of a 200 x 200 x 40 world (1 and 3 idle, 2 walking) and one of the
// other side's, idle; the view box at the world's near corner.
class FindingUnits : public GameTest {
  protected:
    void SetUp() override {
        makeFlatWorld(game.sim.world, 200, 200, 40, 3);
        useUnits(unitRoster, 4);
        unitRoster.slots[1].position = Cell(100, 4, 80);
        unitRoster.slots[2].position = Cell(150, 4, 40);
        unitRoster.slots[2].pathLast = 1;
        unitRoster.slots[2].waypoints[1] = Cell(151, 4, 40);
        unitRoster.slots[3].position = Cell(60, 4, 120);
        unitRoster.slots[4].position = Cell(90, 4, 90);
        unitRoster.slots[4].side = 1;
        viewOrigin = Vector3(1, 1, 1);
        keepViewBoxInWorld(game);
    }
    void TearDown() override { resizeRoster(unitRoster, -1); }

    std::vector<int32_t> selected() {
        std::vector<int32_t> ids;
        for (int32_t i = 1; i <= unitRoster.last; ++i)
            if (isSelected(view.selection, i)) ids.push_back(i);
        return ids;
    }
    bool centredOn(int32_t x, int32_t z) {
        return viewOrigin.x == x - viewBoxSpanX / 2 && viewOrigin.z == z - viewBoxSpanZ / 2;
    }
};

TEST_F(FindingUnits, NextIdleSelectsThePlayersIdleUnitsInTurnAndCentresOnEach) {
    selectNextIdleUnit(game);
    EXPECT_EQ(selected(), std::vector<int32_t>{1});
    EXPECT_TRUE(centredOn(100, 80)) << toText(viewOrigin);
    selectNextIdleUnit(game);
    EXPECT_EQ(selected(), std::vector<int32_t>{3}) << "the walking one and the other side's are passed over";
    EXPECT_TRUE(centredOn(60, 120)) << toText(viewOrigin);
    selectNextIdleUnit(game);
    EXPECT_EQ(selected(), std::vector<int32_t>{1}) << "round again";

    setSelected(view.selection, 2, -1); // a selection of 1 and 2 goes on after 2
    selectNextIdleUnit(game);
    EXPECT_EQ(selected(), std::vector<int32_t>{3});

    unitRoster.slots[1].patrolling = unitRoster.slots[3].patrolling = -1;
    viewOrigin = Vector3(5, 1, 5);
    selectNextIdleUnit(game);
    EXPECT_EQ(selected(), std::vector<int32_t>{3}) << "no idle unit: the selection stays";
    EXPECT_TRUE(viewOrigin == Vector3(5, 1, 5)) << "and so does the view";
}

TEST_F(FindingUnits, FollowKeepsTheUnitInTheMiddleUntilThePlayerMovesTheView) {
    toggleFollow(game);
    EXPECT_EQ(view.followedUnit, 0) << "nothing selected, nothing followed";

    setSelected(view.selection, 4, -1); // the other side's is never followed
    setSelected(view.selection, 3, -1);
    toggleFollow(game);
    EXPECT_EQ(view.followedUnit, 3);
    EXPECT_TRUE(centredOn(60, 120)) << toText(viewOrigin);
    for (int32_t step = 1; step <= 3; ++step) {
        unitRoster.slots[3].position = Cell(60 + 7 * step, 4, 120 - 5 * step);
        viewOrigin.y += 1; // the layer is the player's and ends nothing
        followUnit(game);
        EXPECT_TRUE(centredOn(60 + 7 * step, 120 - 5 * step)) << step << ": " << toText(viewOrigin);
    }
    EXPECT_EQ(viewOrigin.y, 4);

    viewOrigin.x += 1; // a pan of the player's, by keys, drag, edge or minimap
    followUnit(game);
    EXPECT_EQ(view.followedUnit, 0);
    unitRoster.slots[3].position = Cell(30, 4, 30);
    followUnit(game);
    EXPECT_TRUE(centredOn(82, 105)) << "the view stays where the player put it: " << toText(viewOrigin);

    toggleFollow(game);
    EXPECT_EQ(view.followedUnit, 3);
    toggleFollow(game);
    EXPECT_EQ(view.followedUnit, 0) << "a second press stops it";
}

// A walking unit is followed where it is drawn, between its cells, and a unit gone from the roster ends
// the follow with the view where it was.
TEST_F(FindingUnits, FollowTakesTheDrawnPositionAndEndsWithTheUnit) {
    setSelected(view.selection, 2, -1);
    toggleFollow(game);
    const Vector3 drawn = drawnUnitPosition(unitRoster.slots[2], frameClock.nowMs);
    EXPECT_TRUE(centredOn((int32_t)std::floor(drawn.x), (int32_t)std::floor(drawn.z))) << toText(viewOrigin);
    const Vector3 before = viewOrigin;
    resizeRoster(unitRoster, 1);
    followUnit(game);
    EXPECT_EQ(view.followedUnit, 0);
    EXPECT_TRUE(viewOrigin == before);
}

// ---------------------------------------------------------------------------------------------------
// The wheel's zoom
// ---------------------------------------------------------------------------------------------------

// From the start pose, notch by notch: six cells each until the band's edge, which the last notch
// reaches to within a step and no notch passes, on either side; a notch back leaves the edge again.
TEST(WheelZoom, NotchesGoSixCellsAndStopAtTheBandsEdges) {
    struct Case {
        const char* what;
        int32_t notch;
        float edge;
    } cases[] = {{"in", 1, nearestZoom}, {"out", -1, farthestZoom}};
    for (const Case& c : cases) {
        Camera camera;
        initCamera(camera);
        setCameraStartPose(camera);
        const auto distance = [&camera] { return length(camera.eye - camera.target); };
        float before = distance();
        zoomByWheel(camera, c.notch);
        EXPECT_NEAR(before - distance(), 6.0f * (float)c.notch, 0.01f) << c.what;
        for (int32_t i = 0; i < 40; ++i) zoomByWheel(camera, c.notch);
        EXPECT_GE(distance(), nearestZoom) << c.what;
        EXPECT_LE(distance(), farthestZoom) << c.what;
        EXPECT_NEAR(distance(), c.edge, 0.75f) << c.what;
        before = distance();
        zoomByWheel(camera, -c.notch);
        EXPECT_NEAR(distance() - before, 6.0f * (float)c.notch, 0.76f) << c.what << ": back from the edge";
    }
    EXPECT_GT(farthestZoom - nearestZoom, 128 - 49.5f) << "the band is wider than the old one";
}

// ---------------------------------------------------------------------------------------------------
// Edge scrolling
// ---------------------------------------------------------------------------------------------------

// An 800 x 600 window: the last pixel of an edge pushes at the pan keys' full rate, the margin's
// innermost a twelfth of it, one pixel further in nothing; corners push along both axes.
TEST(EdgeScroll, PushesAtTheWindowsEdgesFallingOffOverTheMargin) {
    struct Case {
        const char* what;
        uint32_t x, y;
        float right, down;
    } cases[] = {
        {"the middle", 400, 300, 0, 0},
        {"left edge", 0, 300, -1, 0},
        {"right edge", 799, 300, 1, 0},
        {"top edge", 400, 0, 0, -1},
        {"bottom edge", 400, 599, 0, 1},
        {"half-way into the left margin", 6, 300, -0.5f, 0},
        {"the right margin's innermost pixel", 788, 300, 1.0f / 12, 0},
        {"just inside the right margin", 787, 300, 0, 0},
        {"bottom-right corner", 799, 599, 1, 1},
        {"top-left corner", 0, 0, -1, -1},
        {"past the right edge", 5000, 300, 1, 0},
        {"past the bottom edge", 400, 4294967295u, 0, 1},
    };
    for (const Case& c : cases) {
        const EdgePush push = edgeScrollPush(c.x, c.y, 800, 600);
        EXPECT_FLOAT_EQ(push.right, c.right) << c.what;
        EXPECT_FLOAT_EQ(push.down, c.down) << c.what;
    }
    // A window narrower than two margins: both sides push, the nearer harder.
    EXPECT_FLOAT_EQ(edgeScrollPush(0, 5, 10, 10).right, 3.0f / 12 - 1);
    EXPECT_FLOAT_EQ(edgeScrollPush(0, 0, 1, 1).right, 0);
}
