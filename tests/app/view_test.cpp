// The drag cursor's crossing with the plane of the drag's layer, for every kind of mouse line, and the
// view box's clamps at every limit of the world.
#include "app/view.h"

#include <gtest/gtest.h>
#include <limits>

#include "tests/app/game_fixture.h"

TEST(CursorOverPlane, ClampsEveryCrossingIntoTheBoxWithoutLeavingFloatingPoint) {
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3 eye(10.5f, 30, 10.5f);
    struct Case {
        const char* what;
        Vector3 through;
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
