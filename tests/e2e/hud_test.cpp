// The heads-up display with real input on the real executable: a portrait click selects that unit alone
// and a double click centres the view on it, Stop halts a walking unit and keeps the selection, a click
// on the minimap moves the view box, the view marker stays visible over high unexplored land, and full
// screen takes the display's own resolution. Every wait reads what the game reports in its heads-up
// text: the pointer it handled, the view box, the window size.
#include <algorithm>
#include <cmath>
#include <string>

#include "sim/order_targets.h"
#include "sim/path_finding.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/heads_up_reader.h"
#include "tests/e2e/start_view.h"
#include "tests/e2e/start_world.h"
#include "ui/hud_layout.h"
#include "world/minimap.h"

namespace {

const Vector3 unitCells[2] = {unitOne, Vector3(520, 24, 504)};

// Selected units by their health bars' exact green, counted from the top-right portrait leftwards.
int selectedColumns(const Picture& picture) {
    int n = 0;
    while (n < 4) {
        const uint8_t* p = picture.at(picture.width - 48 * n - 40, 49);
        if (!(p[0] == 0 && p[1] == 192 && p[2] == 0)) break;
        ++n;
    }
    return n;
}

// The minimap as the start camera shows it in a width x height window.
ScreenQuad startMinimap(int width, int height) {
    Camera camera;
    initCamera(camera);
    setCameraStartPose(camera);
    return minimapScreenQuad(camera, width, height);
}

// The window pixel of the start view's minimap over world column (x, z), and the column the game reads
// there (its pixels are several columns wide).
Pixel minimapPixel(float x, float z, int& columnX, int& columnZ) {
    const ScreenQuad quad = startMinimap(800, 600);
    Pixel best{-1, -1};
    double bestDistance = 1e9;
    for (int py = 300; py < 600; ++py)
        for (int px = 0; px < 400; ++px) {
            float u, v;
            if (!minimapSpotAt(quad, px + 0.5f, py + 0.5f, u, v)) continue;
            const double d = std::hypot(u * 1024 - x, v * 1024 - z);
            if (d < bestDistance) {
                bestDistance = d;
                best = {px, py};
                columnX = (int)(u * 1024);
                columnZ = (int)(v * 1024);
            }
        }
    return best;
}

class HudSession : public GameSession {
  protected:
    std::string read;

    // Moves the pointer and waits for the frame that handled it, as the third heads-up line shows.
    Picture pointTo(Pixel at) {
        xdotool(server, "mousemove --window " + std::to_string(window) + " " + std::to_string(at.x) + " " +
                            std::to_string(at.y));
        const std::string expected = "(" + std::to_string(at.x) + ", " + std::to_string(at.y) + ") CUR";
        Picture picture = waitForHeadsUp(
            server, window, 2, [&](const std::string& s) { return s == expected; }, read);
        EXPECT_EQ(read, expected);
        return picture;
    }
    // Waits for a picture showing `count` selected units.
    Picture awaitSelected(int count) {
        Picture picture;
        waitUntil([&] {
            picture = grabWindow(server, window);
            return selectedColumns(picture) == count;
        });
        EXPECT_EQ(selectedColumns(picture), count);
        return picture;
    }
    // The view box's min corner once the game shows it.
    bool viewMinShown(int& x, int& y, int& z) {
        waitForHeadsUp(
            server, window, 3, [&](const std::string& s) { return readTriple(s, x, y, z); }, read);
        return readTriple(read, x, y, z);
    }
    // Unit 2 stands in (520, 24, 504): the view box's middle goes there, its layer kept, and unit 2 is
    // selected alone. The heads-up text counts cells from 0, one less than the grid's own numbers.
    void expectCentredOnUnitTwo() {
        waitForHeadsUp(
            server, window, 3, [](const std::string& s) { return s == "(487, 10, 471) MIN"; }, read);
        EXPECT_EQ(read, "(487, 10, 471) MIN");
        EXPECT_EQ(selectedColumns(grabWindow(server, window)), 1);
    }
    void selectBoth() {
        pointTo(bodyPixel(unitCells[0]));
        xdotool(server, "click 1");
        awaitSelected(1);
        pointTo(bodyPixel(unitCells[1]));
        xdotool(server, "keydown Control_L click 1 keyup Control_L");
        awaitSelected(2);
    }
};

} // namespace

TEST_F(HudSession, APortraitClickSelectsThatUnitAloneAndADoubleClickCentresTheViewOnIt) {
    launch();
    selectBoth();
    // Unit 2's portrait is the second from the right; unit 1's bar (90 of 100) reaches x 791, unit 2's
    // (80 of 100) ends at 787.
    pointTo({800 - 48 - 24, 24});
    xdotool(server, "click 1");
    Picture alone = awaitSelected(1);
    savePicture(alone, "hud-portrait-selects");
    const uint8_t* end = alone.at(789, 49);
    EXPECT_FALSE(end[0] == 0 && end[1] == 192 && end[2] == 0) << "unit 1 is the one left selected";
    EXPECT_GT(bodyBlob(alone, bodyPixel(unitCells[0]), 10).count, 20) << "the click reached the world";

    pointTo({800 - 24, 24});
    xdotool(server, "click --repeat 2 --delay 80 1");
    expectCentredOnUnitTwo();
    EXPECT_EQ(closeAndWait(), 0);
}

// With both selected, a double click on the left portrait (unit 2's): its first click leaves unit 2
// alone in the right slot, the second still centres on unit 2.
TEST_F(HudSession, ADoubleClickOnTheLeftPortraitWithBothSelectedCentresOnThatUnit) {
    launch();
    selectBoth();
    pointTo({800 - 48 - 24, 24});
    xdotool(server, "click --repeat 2 --delay 80 1");
    expectCentredOnUnitTwo();
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(HudSession, StopHaltsAWalkingUnitAndKeepsTheSelection) {
    // A column in the view box some twenty cells from unit 1 that the minimap can name and the unit
    // can reach, on the true world's surface.
    Pixel target{-1, -1};
    Vector3 goal;
    PathSearch search = {};
    CellPath path{nullptr, -1};
    Unit one{};
    one.position = Cell((int)unitCells[0].x, (int)unitCells[0].y, (int)unitCells[0].z);
    for (int dx = 20; dx <= 36 && target.x < 0; dx += 4)
        for (int dz : {0, 8, -8, 16}) {
            int cx = 0, cz = 0;
            Pixel p = minimapPixel(unitCells[0].x + dx, unitCells[0].z + dz, cx, cz);
            if (p.x < 0 || cx > 540 || cz < 484 || cz > 540) continue;
            const Cell top = columnTopCell(ensureWorld(), cx, cz);
            findPath(path, search, ensureWorld(), one, top);
            if (path.last >= 15) {
                target = p;
                goal = cellVector(top);
                break;
            }
        }
    freePath(path);
    releasePathTables(search);
    ASSERT_GE(target.x, 0) << "no reachable column to walk to";

    launch();
    const Pixel from = bodyPixel(unitCells[0]);
    pointTo(from);
    xdotool(server, "click 1");
    Picture before = awaitSelected(1);
    const Blob start = bodyBlob(before, from, 10);
    ASSERT_GT(start.count, 20);
    pointTo(target);
    xdotool(server, "click 3");
    // Stop as soon as the body is seen on its way.
    Blob walking;
    waitUntil([&] {
        walking = bodyBlob(grabWindow(server, window), from, 40);
        return walking.count > 20 && std::hypot(walking.x - start.x, walking.y - start.y) > 2;
    });
    ASSERT_GT(std::hypot(walking.x - start.x, walking.y - start.y), 2)
        << "unit 1 never set off to " << toText(goal);
    pointTo({800 - 32 * 4 + 16, 600 - 16});
    xdotool(server, "click 1");
    // A unit halts within the step it is in, a tenth of a second or so; for a second and a half of game
    // time after that it stays where it is.
    await(noUnitMoving, "unit 1 halted");
    const double haltedMs = drawn().number("time");
    Picture halted = grabWindow(server, window);
    const Blob stopped = bodyBlob(halted, {(int)walking.x, (int)walking.y}, 40);
    Picture later = halted;
    double movedBy = 0;
    waitUntil([&] {
        const bool over = latestReport(server).number("time") >= haltedMs + 1500;
        later = grabWindow(server, window);
        const Blob now = bodyBlob(later, {(int)walking.x, (int)walking.y}, 40);
        movedBy = std::max(movedBy, std::hypot(now.x - stopped.x, now.y - stopped.y));
        return over;
    });
    EXPECT_LT(movedBy, 1.0) << "unit 1 walked on after Stop";
    savePicture(later, "hud-stop-halts");
    EXPECT_EQ(selectedColumns(later), 1) << "Stop lost the selection";
    const Pixel there = bodyPixel(goal);
    EXPECT_GT(std::hypot(stopped.x - there.x, stopped.y - there.y), 20) << "unit 1 walked all the way";
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(HudSession, AClickOnTheMinimapMovesTheViewBoxThere) {
    launch();
    int cx = 0, cz = 0;
    const Pixel at = minimapPixel(300, 700, cx, cz);
    ASSERT_GE(at.x, 0);
    pointTo(at);
    xdotool(server, "click 1");
    int x = 0, y = 0, z = 0;
    waitForHeadsUp(
        server, window, 3, [&](const std::string& s) { return readTriple(s, x, y, z) && x != 479; }, read);
    savePicture(grabWindow(server, window), "hud-minimap-click");
    ASSERT_TRUE(readTriple(read, x, y, z)) << read;
    EXPECT_EQ(x, cx - 32 - 1); // the heads-up text counts cells from 0
    EXPECT_EQ(z, cz - 32 - 1);
    EXPECT_EQ(y, 10) << "the layer is kept";
    EXPECT_EQ(selectedColumns(grabWindow(server, window)), 0) << "the click reached the world";
    EXPECT_EQ(closeAndWait(), 0);
}

// Up held until the view has panned 128 cells (some four seconds of play) over land nobody has explored:
// the relief stands at the world's full height there, above the view box's layer, and still the marker
// shows.
TEST_F(HudSession, TheViewMarkerIsVisibleAfterPanningUp128Cells) {
    launch();
    pointTo({400, 20});
    const std::vector<double> startView = drawn().numbers("view");
    holdKeysUntil(
        "Up", [&](const FrameReport& r) { return viewMoved(r, startView) >= 128; }, "128 cells panned");
    drawn();
    int x = 0, y = 0, z = 0, x2 = -1, y2 = -1, z2 = -1;
    Picture picture;
    for (int tries = 0; tries < 100 && !(x == x2 && z == z2 && y == y2); ++tries) { // until the view rests
        x2 = x, y2 = y, z2 = z;
        ASSERT_TRUE(viewMinShown(x, y, z)) << read;
        picture = grabWindow(server, window);
    }
    savePicture(picture, "hud-marker-after-up");
    EXPECT_GT(std::abs(x - 479) + std::abs(z - 479), 64) << "the view did not pan";
    // The marker's corner on the minimap, and its white edges around it (the text counts from 0).
    int cx = 0, cz = 0;
    const Pixel corner = minimapPixel((float)x + 1 + 32, (float)z + 1 + 32, cx, cz);
    int white = 0;
    for (int py = corner.y - 20; py <= corner.y + 20; ++py)
        for (int px = corner.x - 20; px <= corner.x + 20; ++px) {
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
            const uint8_t* p = picture.at(px, py);
            white += p[0] > 235 && p[1] > 235 && p[2] > 235;
        }
    EXPECT_GT(white, 8) << "no marker near (" << corner.x << ", " << corner.y << ")";
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(GameSession, FullScreenTakesTheDisplaysResolutionAndGivesTheWindowItsSizeBack) {
    ASSERT_TRUE(startWindowManager(server));
    launch();
    std::string read;
    xdotool(server, "key alt+Return");
    window = findWindow(server, "~NameHere~", 10000);
    ASSERT_NE(window, 0u);
    xdotool(server, "mousemove 500 400");
    for (int tries = 0; tries < 100 && read != "1024x768 RES"; ++tries) {
        window = findWindow(server, "~NameHere~", 10000); // the toggle makes a new window
        waitForHeadsUp(
            server, window, 1, [](const std::string& s) { return s == "1024x768 RES"; }, read, 200);
    }
    savePicture(grabWindow(server, window), "hud-full-screen");
    EXPECT_EQ(read, "1024x768 RES");
    int width = 0, height = 0;
    EXPECT_TRUE(windowSize(server, window, width, height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);

    xdotool(server, "key alt+Return");
    for (int tries = 0; tries < 100 && read != "800x600 RES"; ++tries) {
        window = findWindow(server, "~NameHere~", 10000);
        xdotool(server, "mousemove --window " + std::to_string(window) + " 400 300");
        waitForHeadsUp(
            server, window, 1, [](const std::string& s) { return s == "800x600 RES"; }, read, 200);
    }
    EXPECT_EQ(read, "800x600 RES");
    EXPECT_EQ(closeAndWait(), 0);
}

// A right click on the minimap's far end with unit 1 selected sends it across the world, far beyond the
// path search's node limit: it arrives at the cell the game's own order gives, within a tenth more game
// time than walking that route takes (a step a tenth of a second, a climb half as much again per level),
// and the minimap shows the trail it explored on the way.
TEST_F(HudSession, ARightClickAtTheMinimapsFarEndBringsAUnitThere) {
    int cx = 0, cz = 0;
    const Pixel corner = minimapPixel(1024, 1024, cx, cz);
    ASSERT_GE(corner.x, 0) << "no minimap in the start view";
    const Cell top = columnTopCell(ensureWorld(), std::clamp(cx, 1, 1024), std::clamp(cz, 1, 1024));
    PathSearch search = {};
    CellPath path{nullptr, -1};
    Unit one{};
    one.position = Cell((int)unitCells[0].x, (int)unitCells[0].y, (int)unitCells[0].z);
    const Cell end = findPathOrNearest(path, search, ensureWorld(), one, top);
    double walkMs = 0;
    for (int32_t i = 1; i <= path.last; ++i)
        walkMs += 100 + 50 * std::max(0, path.cells[i].y - path.cells[i - 1].y);
    const int32_t moves = path.last;
    // A column of the trail some 250 moves out, unexplored at the start and seen on the way.
    const Cell trail = path.cells[std::min(250, path.last)];
    int tx = 0, tz = 0;
    const Pixel trailPixel = minimapPixel((float)trail.x, (float)trail.z, tx, tz);
    freePath(path);
    releasePathTables(search);
    ASSERT_GT(moves, 400) << "the far end is " << toText(top) << ", the walk ends at " << toText(end);

    launch();
    pointTo(bodyPixel(unitCells[0]));
    xdotool(server, "click 1");
    awaitSelected(1);
    pointTo(corner);
    const double orderedMs = drawn().number("time");
    const Picture before = grabWindow(server, window);
    xdotool(server, "click 3");
    const std::string arrived =
        std::to_string(end.x) + "," + std::to_string(end.y) + "," + std::to_string(end.z) + ";";
    const FrameReport there = await(
        [&](const FrameReport& r) { return r.text("units").rfind(arrived, 0) == 0; },
        "unit 1 at " + toText(end) + " after " + std::to_string(moves) + " moves", (int)(3 * walkMs) + 30000);
    EXPECT_LE(there.number("time") - orderedMs, walkMs * 1.1)
        << "walking the route takes " << walkMs << " ms";
    const Picture after = grabWindow(server, window);
    savePicture(after, "hud-far-order-arrived");
    // The minimap remembers the trail: the column 250 moves out, black before the walk, shows ground.
    ASSERT_GE(trailPixel.x, 0) << "the trail's column " << toText(trail) << " is off the minimap";
    auto brightness = [&](const Picture& p) {
        const uint8_t* c = p.at(trailPixel.x, trailPixel.y);
        return c[0] + c[1] + c[2];
    };
    EXPECT_LT(brightness(before), 60) << "unexplored at the start: " << toText(trail);
    EXPECT_GT(brightness(after), 120) << "explored on the way: " << toText(trail);
    EXPECT_EQ(closeAndWait(), 0);
}
