// Flying over the world in the real executable: what the start view shows and how held keys and window
// sizes change it. The pictures are saved under the build's test-output folder.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/start_view.h"

namespace {

// The heads-up text's dark bands reach x 182 at most; the sky is counted right of them.
constexpr int textBandsRight = 184;

bool isSky(const uint8_t* p) { return p[0] < 60 && p[1] > 50 && p[1] < 110 && p[2] > 120 && p[2] < 190; }
bool isGrassy(const uint8_t* p) { return p[1] > p[0] + 10 && p[1] > p[2] + 10; }
bool isMarkerRed(const uint8_t* p) { return p[0] > 150 && p[1] < 60 && p[2] < 60; }
bool isMarkerYellow(const uint8_t* p) { return p[0] > 150 && p[1] > 150 && p[2] < 60; }

struct Census {
    int sky = 0, grass = 0, total = 0;
};

Census count(const Picture& picture, int x0, int y0, int x1, int y1) {
    Census c;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = picture.at(x, y);
            c.sky += isSky(p);
            c.grass += isGrassy(p);
            c.total += 1;
        }
    return c;
}

// The mean x of the red and yellow corner marker at the view box's min corner; -1 when not in sight.
double cornerMarkerX(const Picture& picture) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.at(x, y);
            if (p[0] > 150 && p[2] < 60 && (p[1] < 60 || p[1] > 150)) {
                sum += x;
                ++count;
            }
        }
    return count ? sum / count : -1;
}

// The band the zoom keeps the eye in, around the camera's target, and the zoom keys' rate.
const double nearestDistance = 36, farthestDistance = 160, zoomCellsPerSecond = 16;

// The angle in the ground plane, radians, of the camera's forward in a report.
double heading(const FrameReport& r) {
    std::vector<double> f = r.numbers("forward");
    return f.size() == 3 ? std::atan2(f[2], f[0]) : std::nan("");
}

// True, once seen in a report, while the distance has changed from `from` by more than a cell and then
// stayed the same over reports at least three frames apart: the zoom ran and then stopped.
struct ZoomStop {
    double from;
    double last = std::nan("");
    long lastFrame = 0;
    bool moved = false;
    bool operator()(const FrameReport& r) {
        const double d = r.number("distance");
        moved = moved || std::fabs(d - from) > 1;
        if (d != last) {
            last = d;
            lastFrame = r.frame;
            return false;
        }
        return moved && r.frame >= lastFrame + 3;
    }
};

} // namespace

using FlyingSession = StartViewSession;

TEST_F(GameSession, StartViewShowsLitTerrainUnderTheSky) {
    launch();
    Picture start = drawnPicture();
    savePicture(start, "start-view");
    ASSERT_EQ(start.width, 800);
    Census top = count(start, textBandsRight, 0, 800, 60);
    Census middle = count(start, 200, 300, 600, 500);
    EXPECT_GT(top.sky, top.total * 9 / 10) << "the top of the view should be sky";
    EXPECT_GT(middle.grass, middle.total / 3) << "the explored ground should be grass";
    // The corner marker at the view box's min corner: a red square at z 1 and a yellow one at z 2.
    struct Square {
        const char* colour;
        float z;
        bool (*test)(const uint8_t*);
    } squares[] = {{"red", 1, isMarkerRed}, {"yellow", 2, isMarkerYellow}};
    for (const Square& q : squares) {
        const Pixel at = startViewPixel(Vector3(0, 0.5f, q.z)); // the upper halves: the window cuts the rest
        EXPECT_GT(countAround(start, at, 3, q.test), 20) << q.colour << " at " << at.x << ", " << at.y;
    }
    EXPECT_EQ(closeAndWait(), 0);
}

// Holding Right slides the view box over other ground: without a rebuilt mesh only the water would
// change. Ctrl+Left then orbits the camera. Each picture is compared with the one before it.
TEST_F(FlyingSession, HeldKeysPanTheViewAndOrbitTheCamera) {
    const FrameReport at = drawn();
    const std::vector<double> view = at.numbers("view");
    ASSERT_EQ(view.size(), 3u);
    holdKeysUntil(
        "Right", [&](const FrameReport& r) { return viewMoved(r, view) >= 16; },
        "the view box 16 cells along");
    Picture panned = drawnPicture();
    savePicture(panned, "after-right");
    EXPECT_GT(changedShare(start, panned), 0.3) << "Right";

    const double from = heading(drawn());
    holdKeysUntil(
        "ctrl+Left",
        [&](const FrameReport& r) {
            return std::fabs(std::remainder(heading(r) - from, 2 * 3.14159265358979)) > 0.8;
        },
        "the camera turned 0.8 radians");
    Picture orbited = drawnPicture();
    savePicture(orbited, "after-ctrl-left");
    EXPECT_GT(changedShare(panned, orbited), 0.3) << "ctrl+Left";
    EXPECT_EQ(closeAndWait(), 0);
}

// Each key is held until the distance stops changing, then for ten frames more. Where it stopped, the
// end of the band lies within that frame's zoom step (the step the game refused); held on, it may creep
// closer in shorter frames' steps but never past the end.
TEST_F(FlyingSession, ZoomKeysStopAtTheEndsOfTheirBand) {
    struct Case {
        const char* key;
        const char* picture;
        double sign; // of the distance change
    } cases[] = {{"equal", "zoomed-in", -1}, {"minus", "zoomed-out", +1}};
    Picture before = start;
    for (const Case& c : cases) {
        xdotool(server, std::string("keydown ") + c.key);
        const FrameReport stopped =
            await(ZoomStop{drawn().number("distance")}, std::string(c.key) + " zooming to a stop");
        Picture end = grabWindow(server, window);
        const FrameReport held = waitForFrames(server, 10);
        ASSERT_GT(held.frame, 0);
        xdotool(server, std::string("keyup ") + c.key);
        ASSERT_GT(stopped.frame, 0);
        const double distance = stopped.number("distance"),
                     step = zoomCellsPerSecond * stopped.number("dt") / 1000;
        const double heldOn = held.number("distance");
        if (c.sign < 0) {
            EXPECT_GE(heldOn, nearestDistance) << c.key << " held ten frames more";
            EXPECT_LE(heldOn, distance) << c.key << " held ten frames more";
            EXPECT_GE(distance, nearestDistance) << c.key;
            EXPECT_LT(distance - step, nearestDistance + 1e-3) << c.key << " stopped short of the near end";
        } else {
            EXPECT_LE(heldOn, farthestDistance) << c.key << " held ten frames more";
            EXPECT_GE(heldOn, distance) << c.key << " held ten frames more";
            EXPECT_LE(distance, farthestDistance) << c.key;
            EXPECT_GT(distance + step, farthestDistance - 1e-3) << c.key << " stopped short of the far end";
        }
        savePicture(end, c.picture);
        EXPECT_GT(changedShare(before, end), 0.3) << c.key;
        before = end;
    }
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(GameSession, ResizedWindowsAreDrawnAtTheirNewSize) {
    launch();
    struct Size {
        int width, height;
    } sizes[] = {{640, 480}, {480, 640}};
    for (Size size : sizes) {
        xdotool(server, "windowsize " + std::to_string(window) + " " + std::to_string(size.width) + " " +
                            std::to_string(size.height));
        await(atSize(size.width, size.height), "the new size");
        Picture picture = drawnPicture();
        std::string name = "resized-" + std::to_string(size.width) + "x" + std::to_string(size.height);
        savePicture(picture, name);
        ASSERT_EQ(picture.width, size.width) << name;
        ASSERT_EQ(picture.height, size.height) << name;
        // The box's near corner is drawn near the middle of the bottom edge only when the viewport fills the
        // window; a stale 800 x 600 viewport would put it at x 400 or beyond.
        EXPECT_NEAR(cornerMarkerX(picture), size.width / 2.0, size.width * 0.08) << name;
        // The top band right of the heads-up text and of the stock line centred at the top is sky.
        Census top = count(picture, std::max(textBandsRight, size.width * 5 / 6), 0, size.width, 20);
        EXPECT_GT(top.sky, top.total * 9 / 10) << name;
        Census middle =
            count(picture, size.width / 4, size.height / 2, size.width * 3 / 4, size.height * 3 / 4);
        EXPECT_GT(middle.grass, middle.total / 4) << name;
    }
    EXPECT_EQ(closeAndWait(), 0);
}
