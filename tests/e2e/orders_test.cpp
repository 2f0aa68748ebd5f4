// The mouse commands in the real executable: selecting unit 1 by a click, sending it a few cells away
// and watching it walk there, taking it out of the selection with Ctrl+click, selecting both units with
// a dragged box, and dragging the view with the middle button. Pictures go to the test-output folder.
#include <algorithm>
#include <cmath>
#include <string>

#include "tests/e2e/e2e_fixture.h"
#include "render/camera.h"
#include "tests/e2e/start_view.h"
#include "tests/e2e/start_world.h"

namespace {

// The share of the 48 x 48 portrait slot `slot` (0 the rightmost, at the top-right corner) that differs.
double portraitChange(const Picture& a, const Picture& b, int slot) {
    return changedAround(a, b, {800 - 48 * slot - 24, 24}, 23) / (47.0 * 47.0);
}

class OrdersSession : public GameSession {
  protected:
    // Until a frame is drawn from the new position: picking has seen it then.
    void mouseTo(Pixel at) { pointAt(at.x, at.y); }
    Picture settled(const std::string& name) { return drawnPicture(name); }
    // Until a frame is drawn with these units selected ("-" for none).
    void awaitSelection(const std::string& units) {
        await([&](const FrameReport& r) { return r.text("selected") == units; }, "the selection " + units);
    }
};

} // namespace

TEST_F(OrdersSession, AClickedUnitWalksToTheRightClickedCellAndCtrlClickDeselectsIt) {
    const Vector3 target = walkTarget();
    ASSERT_GE(target.x, 0) << "no open ground in sight near unit 1";
    const Pixel from = bodyPixel(unitOne), to = bodyPixel(target);
    launch();
    mouseTo({400, 20});
    Picture none = settled("orders-0-nothing-selected");
    mouseTo(from);
    xdotool(server, "click 1");
    awaitSelection("1");
    mouseTo({400, 20});
    Picture selected = settled("orders-1-unit-1-selected");
    EXPECT_GT(portraitChange(none, selected, 0), 0.3) << "no portrait at the top-right";
    EXPECT_LT(portraitChange(none, selected, 1), 0.05) << "one unit only";

    mouseTo(topFacePixel((int)target.x, (int)target.y, (int)target.z));
    Picture before = grabWindow(server, window);
    savePicture(before, "orders-2-before-the-walk");
    const Blob start = bodyBlob(before, from, 12);
    EXPECT_GT(start.count, 20) << "unit 1 at its start";
    xdotool(server, "click 3");
    // Pictures until the body has left its start but not yet arrived, however fast the frames come.
    Picture during;
    Blob middle;
    bool setOff = false;
    for (int tries = 0; tries < 100 && !setOff; ++tries) {
        during = grabWindow(server, window);
        middle = bodyBlob(during, from, 80);
        setOff = std::hypot(middle.x - start.x, middle.y - start.y) > 3 && bodyBlob(during, to, 6).count < 20;
    }
    savePicture(during, "orders-3-during-the-walk");
    EXPECT_TRUE(setOff) << "no picture of unit 1 on its way";
    mouseTo({400, 20});
    const std::string arrived = std::to_string((int)target.x) + "," + std::to_string((int)target.y) + "," +
                                std::to_string((int)target.z) + ";";
    await([&](const FrameReport& r) { return r.text("units").rfind(arrived, 0) == 0; },
          "unit 1 at the target");
    // The body is drawn at its cell once the step's time has run out: a frame after the last step's end.
    const FrameReport atTarget = drawn();
    await([&](const FrameReport& r) { return r.number("time") >= atTarget.number("time") + 500; },
          "a step's time");
    Picture after = settled("orders-4-after-the-walk");
    const Blob end = bodyBlob(after, to, 12);
    EXPECT_GT(end.count, 20) << "unit 1 at the target " << toText(target);
    EXPECT_LT(bodyBlob(after, from, 6).count, 5) << "unit 1 still at its start";
    // Its sight went with it: the fog's haze lifted ahead of it and came down behind.
    EXPECT_GT(changedAround(before, after, to, 60) - end.count, 200);

    mouseTo(to);
    xdotool(server, "keydown Control_L click 1 keyup Control_L");
    awaitSelection("-");
    mouseTo({400, 20});
    Picture deselected = settled("orders-5-ctrl-click-deselects");
    EXPECT_LT(portraitChange(none, deselected, 0), 0.05) << "the portrait is still there";
    EXPECT_EQ(closeAndWait(), 0);
}
// The box starts on the ground beside unit 1, is dragged past unit 2 on the plane of its start layer,
// and the wheel raises its cursor layer above unit 2's.
TEST_F(OrdersSession, ADraggedBoxSelectsBothUnits) {
    const int sx = 502, sz = 522, sy = groundLayer(sx, sz);
    ASSERT_GT(sy, 0);
    launch();
    mouseTo({400, 20});
    Picture none = settled("box-0-nothing-selected");
    mouseTo(topFacePixel(sx, sy, sz));
    xdotool(server, "mousedown 1");
    await([](const FrameReport& r) { return r.text("drag") == "1"; }, "a box drag");
    // The cursor moves over the plane at the top of the start layer: world layer sy.
    mouseTo(startViewPixel(Vector3(522.5f, (float)sy, 502.5f) - viewMin));
    const int notches = 25 - sy + 1; // unit 2's lowest cell is layer 24 of the world
    for (int i = 0; i < notches; ++i) xdotool(server, "click 4");
    drawn();
    xdotool(server, "mouseup 1");
    awaitSelection("1,2");
    mouseTo({400, 20});
    Picture both = settled("box-1-both-selected");
    EXPECT_GT(portraitChange(none, both, 0), 0.3);
    EXPECT_GT(portraitChange(none, both, 1), 0.3);
    EXPECT_EQ(closeAndWait(), 0);
}

// A drag pressed on the sky, far from any block, over both units: the screen rectangle it draws, a
// white outline from the press to the pointer, is the one that selects.
TEST_F(OrdersSession, ADragFromTheSkySelectsBothUnitsAndDrawsItsRectangle) {
    launch();
    mouseTo({47, 146});
    const FrameReport sky = drawn();
    EXPECT_EQ(sky.text("hovered"), "-1,-1,-1") << "the press is not on the sky";
    xdotool(server, "mousedown 1");
    await([](const FrameReport& r) { return r.text("drag") == "1"; }, "a screen drag");
    mouseTo({300, 200});
    mouseTo({537, 281});
    Picture dragging = settled("sky-drag-0-dragging");
    int white = 0; // the rectangle's top edge, row 146, in its middle stretch
    for (int x = 100; x < 480; ++x) {
        const uint8_t* p = dragging.at(x, 146);
        white += p[0] > 240 && p[1] > 240 && p[2] > 240;
    }
    EXPECT_GT(white, 300) << "no outline along the rectangle's top";
    xdotool(server, "mouseup 1");
    awaitSelection("1,2");
    EXPECT_EQ(closeAndWait(), 0);
}

// Ctrl + 1 keeps unit 1 as group 1; a click on the sky selects nothing; 1 brings the group back; Ctrl + A
// selects both units.
TEST_F(OrdersSession, AControlGroupComesBackOnItsDigitAndCtrlASelectsAll) {
    launch();
    mouseTo(bodyPixel(unitOne));
    xdotool(server, "click 1");
    awaitSelection("1");
    xdotool(server, "key ctrl+1");
    mouseTo({400, 40});
    xdotool(server, "click 1");
    awaitSelection("-");
    xdotool(server, "key 1");
    awaitSelection("1");
    xdotool(server, "key ctrl+a");
    awaitSelection("1,2");
    EXPECT_EQ(closeAndWait(), 0);
}

// The grabbed cell stays under the mouse while the world slides: dragging the top of block (512, 512)
// four cells along the screen's left-to-right direction carries unit 1's body along the same way, by
// about as far on the screen.
TEST_F(OrdersSession, AMiddleDragPansTheViewWithTheMouse) {
    const int top = groundLayer(512, 512);
    ASSERT_GT(top, 0);
    launch();
    const Pixel grab = topFacePixel(512, top, 512), release = topFacePixel(508, top, 516);
    const Pixel unit = bodyPixel(unitOne);
    mouseTo(grab);
    Picture before = settled("pan-0-before");
    xdotool(server, "mousedown 2");
    for (int step = 1; step <= 4; ++step)
        mouseTo({grab.x + (release.x - grab.x) * step / 4, grab.y + (release.y - grab.y) * step / 4});
    xdotool(server, "mouseup 2");
    mouseTo({400, 20});
    Picture after = settled("pan-1-after");

    const double mx = release.x - grab.x, my = release.y - grab.y, moved = std::hypot(mx, my);
    const Blob was = bodyBlob(before, unit, 12),
               is = bodyBlob(after, {unit.x + (int)mx, unit.y + (int)my}, 40);
    ASSERT_GT(was.count, 20);
    ASSERT_GT(is.count, 20) << "unit 1 not found near where the world went";
    const double along = ((is.x - was.x) * mx + (is.y - was.y) * my) / moved,
                 across = ((is.x - was.x) * my - (is.y - was.y) * mx) / moved;
    EXPECT_NEAR(along, moved, moved / 3) << "the world did not follow the mouse";
    EXPECT_LT(std::fabs(across), moved / 3);
    EXPECT_EQ(closeAndWait(), 0);
}

// A plain drag from the ground above-left of unit 1 to below-right of it, on the layer it stands on:
// the box of cells alone would hold the ground, not the unit standing on it.
TEST_F(OrdersSession, APlainDragAroundOneUnitSelectsIt) {
    launch();
    mouseTo({400, 20});
    Picture none = settled("drag-one-0-nothing");
    const Pixel body = bodyPixel(unitOne);
    mouseTo({body.x - 40, body.y - 30});
    xdotool(server, "mousedown 1");
    mouseTo({body.x, body.y + 10});
    mouseTo({body.x + 40, body.y + 30});
    xdotool(server, "mouseup 1");
    mouseTo({400, 20});
    Picture one = settled("drag-one-1-selected");
    EXPECT_GT(portraitChange(none, one, 0), 0.3) << "no unit selected";
    EXPECT_LT(portraitChange(none, one, 1), 0.05) << "more than one";
    EXPECT_EQ(closeAndWait(), 0);
}

// Both units, selected by the natural drag, sent to one cell: afterwards two bodies stand there side by
// side, about twice the body pixels of one, not one inside the other.
TEST_F(OrdersSession, TwoUnitsOrderedToOneCellEndOnTwoCells) {
    const Vector3 target = walkTarget();
    ASSERT_GE(target.x, 0) << "no open ground in sight near unit 1";
    launch();
    mouseTo({400, 20});
    Picture start = settled("two-0-start");
    const int oneBody = bodyBlob(start, bodyPixel(unitOne), 12).count;
    ASSERT_GT(oneBody, 20);
    mouseTo({280, 170});
    xdotool(server, "mousedown 1");
    mouseTo({412, 218});
    mouseTo({544, 266});
    xdotool(server, "mouseup 1");
    mouseTo(topFacePixel((int)target.x, (int)target.y, (int)target.z));
    xdotool(server, "click 3");
    mouseTo({400, 20});
    xdotool(server, "click 1"); // on the sky: nothing selected, so no selection box hides the bodies
    Blob there;
    for (int tries = 0; tries < 40 && there.count < oneBody * 3 / 2; ++tries)
        there = bodyBlob(settled("two-1-after"), bodyPixel(target), 30);
    EXPECT_GE(there.count, oneBody * 3 / 2) << "one body's worth at the target: the units overlap";
    EXPECT_EQ(closeAndWait(), 0);
}
