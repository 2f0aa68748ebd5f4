// Finding units and moving the camera with real input on the real executable: '.' takes the player's
// idle units in turn and centres on each, F follows the selected unit until the player pans, the wheel
// zooms and Shift + wheel moves the view box a layer, the pointer at a window's edge pans the view when
// the settings say so, and a pointer gone from the window leaves no tooltip, hover or pointer readout
// behind. Every wait is on the game's frame report.
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/heads_up_reader.h"
#include "tests/e2e/start_view.h"
#include "tests/e2e/start_world.h"

namespace {


// The reported view box's min corner as x, y, z.
std::vector<double> viewOf(const FrameReport& r) { return r.numbers("view"); }

// The reported cell of unit `index` as numbers.
std::vector<double> cellOf(const FrameReport& r, int index) {
    const std::string cell = unitCell(r, index);
    std::vector<double> v;
    size_t begin = 0;
    for (size_t end; (end = cell.find(',', begin)) != std::string::npos; begin = end + 1)
        v.push_back(std::stod(cell.substr(begin, end - begin)));
    if (begin < cell.size()) v.push_back(std::stod(cell.substr(begin)));
    return v;
}

// The view box's middle over world column (x, z), its layer `y`: the min corner 32 cells short of it.
ReportTest viewCentredOn(double x, double y, double z) {
    return [=](const FrameReport& r) {
        const std::vector<double> v = viewOf(r);
        return v.size() == 3 && v[0] == x - 32 && v[1] == y && v[2] == z - 32;
    };
}

class CameraSession : public GameSession {
  protected:
    void awaitSelection(const std::string& units) {
        await([&](const FrameReport& r) { return r.text("selected") == units; }, "the selection " + units);
    }
};

} // namespace

// Both units stand idle at the start: '.' selects unit 1 and centres on it, again unit 2, and a third
// press goes round to unit 1. The view keeps its layer.
TEST_F(CameraSession, NextIdleTakesTheIdleUnitsInTurnAndCentresOnEach) {
    launch();
    pointAt(400, 20);
    const double layer = viewOf(drawn())[1];
    xdotool(server, "key period");
    awaitSelection("1");
    EXPECT_GT(await(viewCentredOn(unitOne.x, layer, unitOne.z), "the view centred on unit 1").frame, 0);
    xdotool(server, "key period");
    awaitSelection("2");
    EXPECT_GT(await(viewCentredOn(unitTwo.x, layer, unitTwo.z), "the view centred on unit 2").frame, 0);
    xdotool(server, "key period");
    awaitSelection("1");
    EXPECT_EQ(closeAndWait(), 0);
}

// Unit 1 is sent a few cells away and F pressed: the view follows it cell by cell (the drawn position
// lies between two cells, so the view's middle is at most one cell behind the unit's). Right, held a
// moment, pans the view and ends the follow: the view then stays where the pan left it as the unit
// walks on.
TEST_F(CameraSession, FollowKeepsTheWalkingUnitInTheMiddleUntilThePlayerPans) {
    const Vector3 target = walkTarget();
    ASSERT_GE(target.x, 0) << "no open ground in sight near unit 1";
    launch();
    pointAt(bodyPixel(unitOne).x, bodyPixel(unitOne).y);
    xdotool(server, "click 1");
    awaitSelection("1");
    const Pixel to = topFacePixel((int)target.x, (int)target.y, (int)target.z);
    pointAt(to.x, to.y);
    xdotool(server, "click 3 key f");
    const auto followedNearUnit = [](const FrameReport& r) {
        const std::vector<double> v = viewOf(r), u = cellOf(r, 1);
        return r.number("follow") == 1 && v.size() == 3 && u.size() == 3 &&
               std::fabs(v[0] + 32 - u[0]) <= 1 && std::fabs(v[2] + 32 - u[2]) <= 1;
    };
    const FrameReport first = await(followedNearUnit, "the view following unit 1");
    ASSERT_GT(first.frame, 0);
    const std::vector<double> firstView = viewOf(first);
    // The unit walks on and the view with it.
    const FrameReport later =
        await([&](const FrameReport& r) { return followedNearUnit(r) && viewMoved(r, firstView) >= 2; },
              "the view moved on with unit 1");
    ASSERT_GT(later.frame, 0);

    holdKeysUntil(
        "Right", [](const FrameReport& r) { return r.number("follow") == 0; }, "the pan ending the follow");
    const FrameReport stopped = drawn();
    const std::vector<double> stoppedView = viewOf(stopped);
    const FrameReport arrived = await(noUnitMoving, "unit 1 at its target");
    ASSERT_GT(arrived.frame, 0);
    EXPECT_EQ(viewOf(arrived), stoppedView) << "the view went on following";
    EXPECT_EQ(unitCell(arrived, 1), std::to_string((int)target.x) + "," + std::to_string((int)target.y) +
                                        "," + std::to_string((int)target.z));
    EXPECT_EQ(closeAndWait(), 0);
}

// Three notches up bring the eye 18 cells nearer its target, three down take it back; with Shift a notch
// raises the view box a layer instead, and the distance stays.
TEST_F(CameraSession, TheWheelZoomsAndShiftWheelMovesTheLayer) {
    launch();
    pointAt(400, 300);
    const FrameReport start = drawn();
    const double distance = start.number("distance");
    const std::vector<double> view = viewOf(start);
    xdotool(server, "click 4 click 4 click 4");
    const FrameReport in = await([&](const FrameReport& r) { return r.number("distance") < distance - 17.9; },
                                 "three notches in");
    EXPECT_NEAR(in.number("distance"), distance - 18, 0.1);
    EXPECT_EQ(viewOf(in), view) << "the zoom moved the view box";
    xdotool(server, "click 5 click 5 click 5");
    const FrameReport out = await([&](const FrameReport& r) { return r.number("distance") > distance - 0.1; },
                                  "three notches out");
    EXPECT_NEAR(out.number("distance"), distance, 0.1);

    xdotool(server, "keydown Shift_L click 4 keyup Shift_L");
    const FrameReport raised = await(
        [&](const FrameReport& r) {
            const std::vector<double> v = viewOf(r);
            return v.size() == 3 && v[1] == view[1] + 1;
        },
        "the view box a layer up");
    EXPECT_NEAR(raised.number("distance"), distance, 0.1) << "Shift + wheel zoomed";
    EXPECT_EQ(closeAndWait(), 0);
}

// With unit 1 selected, the pointer over the Move button shows its tooltip; moved off the window (to the
// screen's far corner) the tooltip, the hovered cell and the pointer readout go, and come back with the
// pointer.
TEST_F(CameraSession, APointerLeavingTheWindowTakesTheTooltipAndReadoutWithIt) {
    launch();
    pointAt(400, 300);
    ASSERT_NE(drawn().text("hovered"), "-1,-1,-1") << "no block under the middle of the start view";
    xdotool(server, "key period"); // the command card shows with a selection only
    awaitSelection("1");
    const int moveX = 800 - 32 * 5 + 5, moveY = 590;
    pointAt(moveX, moveY);
    ASSERT_EQ(drawn().number("tip"), 5) << "no tooltip over the Move button";
    xdotool(server, "mousemove 1020 760"); // the screen is 1024 x 768, the window 800 x 600 at its corner
    const FrameReport gone =
        await([](const FrameReport& r) { return r.number("outside") == 1; }, "the pointer outside");
    ASSERT_GT(gone.frame, 0);
    EXPECT_EQ(gone.number("tip"), 0) << "the tooltip stayed";
    std::string read;
    const Picture picture = waitForHeadsUp(
        server, window, 2, [](const std::string& s) { return s == "- CUR"; }, read);
    savePicture(picture, "camera-pointer-outside");
    EXPECT_EQ(read, "- CUR");
    pointAt(400, 300);
    const FrameReport back = drawn();
    EXPECT_EQ(back.number("outside"), 0);
    EXPECT_NE(back.text("hovered"), "-1,-1,-1");
    EXPECT_EQ(closeAndWait(), 0);
}

// With edge_scroll_in_window on in settings.ini, the pointer on the window's right edge pans the view
// along the screen's right, as Right does: the view box's min corner moves along (-1, 0, 1); back in
// the middle, it stops.
TEST_F(CameraSession, ThePointerAtTheWindowsEdgePansWhenTheSettingSaysSo) {
    mkdir((server.filesFolder + "/config").c_str(), 0700);
    mkdir((server.filesFolder + "/config/namehere").c_str(), 0700);
    std::ofstream(server.filesFolder + "/config/namehere/settings.ini") << "edge_scroll_in_window = on\n";
    launch();
    ASSERT_EQ(drawn().number("edge"), -1) << "the setting was not read";
    pointAt(400, 300);
    const std::vector<double> start = viewOf(drawn());
    pointAt(799, 300);
    const FrameReport panned = await([&](const FrameReport& r) { return viewMoved(r, start) >= 8; },
                                     "the view panned 8 cells by the right edge");
    ASSERT_GT(panned.frame, 0);
    const std::vector<double> v = viewOf(panned);
    EXPECT_LT(v[0], start[0]) << "not along the screen's right";
    EXPECT_GT(v[2], start[2]) << "not along the screen's right";
    EXPECT_EQ(v[1], start[1]);
    pointAt(400, 300);
    const std::vector<double> rested = viewOf(drawn());
    EXPECT_EQ(viewOf(waitForFrames(server, 10)), rested) << "the view went on panning from the middle";
    EXPECT_EQ(closeAndWait(), 0);
}
