// Which units a dragged screen rectangle touches: outlines of projected points against rectangles, and
// the start view's bodies under the drag a player makes first.
#include "units/box_selection.h"

#include <gtest/gtest.h>
#include <vector>

#include "render/camera.h"
#include "tests/sim/unit_world_fixture.h"

TEST(OutlineTouchesRect, CountsAnyCommonPointEdgesIncluded) {
    // A diamond round (10, 10): its bounding box overlaps rectangles in its corners that it never touches.
    const std::vector<ScreenPoint> diamond = {{10, 0, true}, {20, 10, true}, {10, 20, true}, {0, 10, true}};
    struct Case {
        const char* name;
        std::vector<ScreenPoint> points;
        ScreenRect rect;
        bool touches;
    } cases[] = {
        {"rectangle inside", diamond, {8, 8, 12, 12}, true},
        {"outline inside the rectangle", diamond, {-5, -5, 25, 25}, true},
        {"overlapping one side", diamond, {15, 8, 30, 12}, true},
        {"in the bounding box's corner only", diamond, {0, 0, 4, 4}, false},
        {"touching an edge exactly", diamond, {15, 15, 30, 30}, true},
        {"beyond the bounding box", diamond, {21, 0, 30, 30}, false},
        {"a click inside", diamond, {10, 10, 10, 10}, true},
        {"a click just outside an edge", diamond, {16, 16, 16, 16}, false},
        {"one point inside", {{5, 5, true}}, {0, 0, 10, 10}, true},
        {"a segment crossing the rectangle", {{-10, 5, true}, {20, 5, true}}, {0, 0, 10, 10}, true},
        {"a slanted segment missing a corner", {{0, 12, true}, {12, 0, true}}, {0, 0, 5, 5}, false},
        {"a point behind the eye", {{5, 5, true}, {6, 6, false}}, {0, 0, 10, 10}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outlineTouchesRect(c.points.data(), (int)c.points.size(), c.rect), c.touches) << c.name;
}

// The start camera in the 800 x 600 window with the two start units (world cells (504, 18, 520) and
// (520, 24, 504), the view box from (480, 11, 480)).
TEST(UnitBodyTouchesRect, TheStartViewsNaturalDragCoversBothUnits) {
    Camera camera;
    initCamera(camera);
    setCameraStartPose(camera);
    const Vector3 viewMin(480, 11, 480);
    const Unit one = unitAt(Cell(504, 18, 520)), two = unitAt(Cell(520, 24, 504));
    const ScreenPoint ahead = projectToWindow(camera, 800, 600, camera.eye + camera.forward * 50);
    EXPECT_TRUE(ahead.inFront);
    EXPECT_NEAR(ahead.x, 400, 0.01);
    EXPECT_NEAR(ahead.y, 299, 0.01); // row 300 from the bottom of 600 is pixel 299 from the top
    EXPECT_FALSE(projectToWindow(camera, 800, 600, camera.eye - camera.forward).inFront);

    struct Case {
        const char* name;
        ScreenRect rect;
        bool one, two;
    } cases[] = {
        {"top-left to bottom-right across both", rectBetween(280, 170, 544, 266), true, true},
        {"the same drag the other way", rectBetween(544, 266, 280, 170), true, true},
        {"a corner of the screen", rectBetween(0, 0, 40, 40), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unitBodyTouchesRect(one, cellVector(one.position), viewMin, camera, 800, 600, c.rect),
                  c.one)
            << c.name;
        EXPECT_EQ(unitBodyTouchesRect(two, cellVector(two.position), viewMin, camera, 800, 600, c.rect),
                  c.two)
            << c.name;
    }
}

// A body is two cells high: a rectangle over its head alone (the upper cell) touches it, the same
// rectangle misses a body one cell high, and one well above the head misses both. The rectangles are
// a few pixels round the projection of a point on the body's axis.
TEST(UnitBodyTouchesRect, TheUpperHalfOfTheBodyCounts) {
    Camera camera;
    initCamera(camera);
    setCameraStartPose(camera);
    const Vector3 viewMin(480, 11, 480), cell(504, 18, 520);
    const Unit tall = unitAt(Cell(504, 18, 520));
    Unit squat = unitAt(Cell(504, 18, 520));
    squat.boxSize.y = 1;
    auto rectRound = [&](float height) {
        const ScreenPoint p = projectToWindow(camera, 800, 600, cell - viewMin + Vector3(0.5f, height, 0.5f));
        EXPECT_TRUE(p.inFront);
        return rectBetween(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
    };
    struct Case {
        const char* name;
        float height; // of the rectangle's point above the cell's floor
        bool tall, squat;
    } cases[] = {
        {"the lower half", 0.5f, true, true},
        {"the head", 1.6f, true, false},
        {"just under the top of the head", 1.9f, true, false},
        {"above the head", 3.5f, false, false},
    };
    for (const Case& c : cases) {
        const ScreenRect rect = rectRound(c.height);
        EXPECT_EQ(unitBodyTouchesRect(tall, cell, viewMin, camera, 800, 600, rect), c.tall) << c.name;
        EXPECT_EQ(unitBodyTouchesRect(squat, cell, viewMin, camera, 800, 600, rect), c.squat) << c.name;
    }
}
