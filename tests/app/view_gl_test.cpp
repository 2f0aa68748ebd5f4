// Held keys moving the camera and the view box, frame by frame, with the game's start-up camera.
#include "app/view.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <cmath>

#include "app/clock.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "render/camera.h"
#include "render/window_point.h"
#include "sim/grid.h"
#include "sim/unit.h"
#include "tests/app/game_fixture.h"
#include "units/unit_meshes.h"
#include "world/world_mesh.h"

namespace {

class ViewControl : public GameTest {
  protected:
    void SetUp() override {
        releaseGame(game); // a fresh record: the table of held keys calls this once per case
        game.sim.world.sizeX = 1024; // the view box's clamps read the game's world size
        game.sim.world.sizeZ = 1024;
        game.sim.world.height = 40;
        initCamera(camera);
        setCameraStartPose(camera);
        viewOrigin = Vector3(480, 11, 480);
        viewBox = {Vector3(480, 11, 480), Vector3(543, 31, 543)};
        input.mouseX = 400;
        input.mouseY = 300;
    }

    // Runs `frames` updates at 60 frames per second: frame lengths of 16 or 17 ms adding up exactly.
    void runFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            frameClock.frameDeltaMs = (i + 1) * 1000 / 60 - i * 1000 / 60;
            updateCameraAndView(game);
        }
    }
    void hold(int symbol) { keyTable[symbol] = -1; }
    float distanceToTarget() { return length(camera.eye - camera.target); }
};

} // namespace

TEST_F(ViewControl, HoldingRightPansThirtyTwoCellsASecondAlongTheScreensRight) {
    hold(SDLK_RIGHT);
    runFrames(60);
    Vector3 moved = viewOrigin - Vector3(480, 11, 480);
    EXPECT_NEAR(moved.x, -32 * 0.70711f, 0.01f);
    EXPECT_NEAR(moved.y, 0, 1e-6f);
    EXPECT_NEAR(moved.z, 32 * 0.70711f, 0.01f);
    EXPECT_EQ(viewBox.min == floorOf(viewOrigin), -1);
    EXPECT_EQ(viewBox.max == floorOf(viewOrigin) + Vector3(63, 20, 63), -1);
    EXPECT_NE(run.worldMeshDirty, 0);
}

TEST_F(ViewControl, PanningFollowsTheNearestCompassDirectionAfterTurns) {
    input.keyModifiers = KMOD_LCTRL;
    hold(SDLK_LEFT);
    runFrames(12); // about 23 degrees of orbit: right now lies nearer (-0.92, 0, 0.38) than the diagonal
    keyTable[SDLK_LEFT] = 0;
    input.keyModifiers = 0;
    hold(SDLK_UP);
    Vector3 before = viewOrigin;
    runFrames(30);
    Vector3 moved = viewOrigin - before;
    float norm = length(moved);
    EXPECT_NEAR(norm, 16, 0.01f);
    // Up moves away from the viewer along a compass direction: a multiple of 45 degrees.
    float degrees = std::atan2(moved.z, moved.x) * 180 / 3.14159265f;
    EXPECT_NEAR(std::fmod(degrees + 360, 45.0f), 0, 1e-3);
}

TEST_F(ViewControl, CtrlUpAndDownStopAtStraightDownAndLevel) {
    input.keyModifiers = KMOD_LCTRL;
    hold(SDLK_UP);
    runFrames(300);
    EXPECT_GE(camera.up.y, 0);
    EXPECT_LT(camera.forward.y, -0.999f);

    keyTable[SDLK_UP] = 0;
    hold(SDLK_DOWN);
    runFrames(300);
    EXPECT_LE(camera.forward.y, 0);
    EXPECT_GT(camera.forward.y, -0.04f); // within one frame's tilt of level
    EXPECT_FLOAT_EQ(camera.right.y, 0);
}

TEST_F(ViewControl, ZoomStaysInsideItsBand) {
    hold(SDLK_EQUALS);
    runFrames(600);
    EXPECT_GE(distanceToTarget(), nearestZoom);
    EXPECT_LT(distanceToTarget(), nearestZoom + 0.3f);
    keyTable[SDLK_EQUALS] = 0;

    hold(SDLK_KP_MINUS);
    runFrames(900);
    EXPECT_LE(distanceToTarget(), farthestZoom);
    EXPECT_GT(distanceToTarget(), farthestZoom - 0.3f);
}

TEST_F(ViewControl, ViewHeightIsClampedAndTheBoxKeepsItsBottomAtLayerOne) {
    viewOrigin.y = -100;
    runFrames(1);
    EXPECT_EQ(viewOrigin.y, -19);
    EXPECT_EQ(viewBox.min.y, 1);
    EXPECT_EQ(viewBox.max.y, 1);

    viewOrigin.y = 100;
    runFrames(1);
    EXPECT_EQ(viewOrigin.y, 20);
    EXPECT_EQ(viewBox.min.y, 20);
    EXPECT_EQ(viewBox.max.y, 40);

    viewOrigin = Vector3(-5, 0, 5000);
    runFrames(1);
    EXPECT_EQ(viewBox.min == Vector3(1, 1, 961), -1);
    EXPECT_EQ(viewBox.max == Vector3(64, 20, 1024), -1);
}

TEST_F(ViewControl, SmallMovesInsideACellRequestNoRebuild) {
    viewOrigin = Vector3(480.2f, 11.5f, 480.9f);
    runFrames(1);
    EXPECT_EQ(run.worldMeshDirty, 0);
    viewOrigin.x = 481;
    runFrames(1);
    EXPECT_NE(run.worldMeshDirty, 0);
}

TEST_F(ViewControl, DuringADragTheArrowsMoveTheCursorLayerWithinTheBox) {
    dragStart = Vector3(3, 2, 3);
    hoveredCell = Vector3(5, 4, 5);
    hold(SDLK_UP);
    runFrames(60); // 8 layers a second
    EXPECT_NEAR(hoveredCell.y, 12, 1e-3);
    EXPECT_EQ(viewOrigin == Vector3(480, 11, 480), -1); // the view stays
    runFrames(300);
    EXPECT_EQ(hoveredCell.y, 20);
    keyTable[SDLK_UP] = 0;
    hold(SDLK_LEFT);
    runFrames(1);
    EXPECT_EQ(hoveredCell.y, 0);
}

// The start camera was pitched down about (24, 5, 24) and looks at it: the mouse in the middle of the
// window is over that point of the plane at height 5, the top of layer 4.
TEST_F(ViewControl, DuringADragTheCursorFollowsTheMouseOverTheStartLayersTop) {
    dragStart = Vector3(30, 4, 30);
    hoveredCell = Vector3(30, 4, 30);
    hoveredUnit = 2;
    runFrames(1);
    EXPECT_NEAR(hoveredCell.x, 24, 1.5f);
    EXPECT_NEAR(hoveredCell.z, 24, 1.5f);
    EXPECT_EQ(hoveredCell.y, 4);                        // the layer moves only by keys and the wheel
    EXPECT_EQ(hoveredUnit, 2);                          // no picking during a drag
    EXPECT_EQ(viewOrigin == Vector3(480, 11, 480), -1); // a left drag leaves the view alone

    input.mouseX = 0; // towards the horizon at the top-left: clamped into the box
    input.mouseY = 0;
    runFrames(1);
    EXPECT_GE(hoveredCell.x, 0);
    EXPECT_LE(hoveredCell.x, 63);
    EXPECT_GE(hoveredCell.z, 0);
    EXPECT_LE(hoveredCell.z, 63);
}

TEST_F(ViewControl, AMiddleDragKeepsTheGrabbedCellUnderTheMouse) {
    panDragActive = -1;
    dragStart = Vector3(24, 4, 24);
    runFrames(1);
    Vector3 grabbed = viewBox.min + Vector3(dragStart.x, 0, dragStart.z); // the world cell held
    for (int step = 0; step < 4; ++step) {
        input.mouseX += 37; // about a cell to the right and a little down each time
        input.mouseY += 11;
        runFrames(1);
        Vector3 under = viewBox.min + Vector3(hoveredCell.x, 0, hoveredCell.z);
        EXPECT_EQ(under.x, grabbed.x) << step;
        EXPECT_EQ(under.z, grabbed.z) << step;
    }
    EXPECT_NE(viewOrigin == Vector3(480, 11, 480), -1); // the world slid
    EXPECT_NE(run.worldMeshDirty, 0);
}

// Half a second of each held key with the start-up camera, in every modifier variant: the way each
// one moves the view, zooms, orbits or tilts, and by how much. The start camera looks along (1, 0, 1)
// with its right along (-1, 0, 1); Ctrl turns and zooms, Shift zooms, neither pans.
TEST_F(ViewControl, EachHeldKeyMovesItsOwnWayAtItsOwnRate) {
    const float d = 16 * 0.70710677f; // half a second of panning along a diagonal
    struct Case {
        const char* name;
        int modifiers, key;
        Vector3 moved; // of viewOrigin
        float zoomed;  // change of the eye's distance to the target
        float orbited; // change of the eye's compass angle about the target, radians
        int tilted;    // sign of the change of forward.y
    } cases[] = {
        {"Right", 0, SDLK_RIGHT, Vector3(-d, 0, d), 0, 0, 0},
        {"Left", 0, SDLK_LEFT, Vector3(d, 0, -d), 0, 0, 0},
        {"Up", 0, SDLK_UP, Vector3(d, 0, d), 0, 0, 0},
        {"Down", 0, SDLK_DOWN, Vector3(-d, 0, -d), 0, 0, 0},
        {"Page Up", 0, SDLK_PAGEUP, Vector3(0, 8, 0), 0, 0, 0},
        {"Page Down", 0, SDLK_PAGEDOWN, Vector3(0, -8, 0), 0, 0, 0},
        {"Num Lock Right", KMOD_NUM, SDLK_RIGHT, Vector3(-d, 0, d), 0, 0, 0},
        {"left Shift Up", KMOD_LSHIFT, SDLK_UP, Vector3(0, 0, 0), -8, 0, 0},
        {"right Shift Down", KMOD_RSHIFT, SDLK_DOWN, Vector3(0, 0, 0), 8, 0, 0},
        {"right Shift Left", KMOD_RSHIFT, SDLK_LEFT, Vector3(0, 0, 0), 0, 0, 0},
        {"left Shift Page Up", KMOD_LSHIFT, SDLK_PAGEUP, Vector3(0, 8, 0), 0, 0, 0},
        {"left Ctrl Left", KMOD_LCTRL, SDLK_LEFT, Vector3(0, 0, 0), 0, 1, 0},
        {"right Ctrl Right", KMOD_RCTRL, SDLK_RIGHT, Vector3(0, 0, 0), 0, -1, 0},
        {"right Ctrl Up", KMOD_RCTRL, SDLK_UP, Vector3(0, 0, 0), 0, 0, -1},
        {"left Ctrl Down", KMOD_LCTRL, SDLK_DOWN, Vector3(0, 0, 0), 0, 0, 1},
        {"left Ctrl Page Up", KMOD_LCTRL, SDLK_PAGEUP, Vector3(0, 0, 0), -8, 0, 0},
        {"right Ctrl Page Down", KMOD_RCTRL, SDLK_PAGEDOWN, Vector3(0, 0, 0), 8, 0, 0},
        {"Equals", 0, SDLK_EQUALS, Vector3(0, 0, 0), -8, 0, 0},
        {"keypad Minus", 0, SDLK_KP_MINUS, Vector3(0, 0, 0), 8, 0, 0},
    };
    auto compassAngle = [this] {
        Vector3 offset = camera.eye - camera.target;
        return std::atan2(offset.z, offset.x);
    };
    for (const Case& c : cases) {
        SetUp();
        float distance = distanceToTarget(), angle = compassAngle(), forwardY = camera.forward.y;
        input.keyModifiers = c.modifiers;
        hold(c.key);
        runFrames(30);
        Vector3 moved = viewOrigin - Vector3(480, 11, 480);
        EXPECT_NEAR(moved.x, c.moved.x, 0.01f) << c.name;
        EXPECT_NEAR(moved.y, c.moved.y, 0.01f) << c.name;
        EXPECT_NEAR(moved.z, c.moved.z, 0.01f) << c.name;
        // The eye moves along forward, which points a little off the target: 7.99 cells, not 8.
        EXPECT_NEAR(distanceToTarget() - distance, c.zoomed, 0.02f) << c.name;
        float orbit = std::remainder(compassAngle() - angle, 2 * 3.14159265f);
        EXPECT_NEAR(orbit, c.orbited, 1e-3f) << c.name;
        float tilt = camera.forward.y - forwardY;
        EXPECT_EQ((tilt > 0.1f) - (tilt < -0.1f), c.tilted) << c.name;
    }
}

// The held keys go through the player's bindings: a rebound key moves the view as the default did, and
// the default key no longer does; the fixed extra zoom keys stay whatever is bound.
TEST_F(ViewControl, HeldKeysFollowTheKeyBindings) {
    const float d = 16 * 0.70710677f; // half a second of panning along a diagonal
    bindKey(settings.keys, PanLeft, KeyBinding{SDLK_a, NoModifier});
    bindKey(settings.keys, ZoomIn, KeyBinding{SDLK_z, ShiftModifier});
    struct Case {
        const char* name;
        int modifiers, key;
        Vector3 moved;
        float zoomed;
    } cases[] = {
        {"a, now Pan left", 0, SDLK_a, Vector3(d, 0, -d), 0},
        {"Left, no longer bound", 0, SDLK_LEFT, Vector3(0, 0, 0), 0},
        {"Shift z, now Zoom in", KMOD_LSHIFT, SDLK_z, Vector3(0, 0, 0), -8},
        {"z without its Shift", 0, SDLK_z, Vector3(0, 0, 0), 0},
        {"Ctrl Page Up, no longer bound", KMOD_LCTRL, SDLK_PAGEUP, Vector3(0, 0, 0), 0},
        {"Equals, a fixed extra", 0, SDLK_EQUALS, Vector3(0, 0, 0), -8},
    };
    const KeyBindings keys = settings.keys;
    for (const Case& c : cases) {
        SetUp();
        settings.keys = keys;
        float distance = distanceToTarget();
        input.keyModifiers = c.modifiers;
        hold(c.key);
        runFrames(30);
        Vector3 moved = viewOrigin - Vector3(480, 11, 480);
        EXPECT_NEAR(moved.x, c.moved.x, 0.01f) << c.name;
        EXPECT_NEAR(moved.z, c.moved.z, 0.01f) << c.name;
        EXPECT_NEAR(distanceToTarget() - distance, c.zoomed, 0.02f) << c.name;
    }
}

// The pointer on the right edge for half a second pans as Right held does, in full screen always and in
// a window only with the setting; never while the pointer is outside the window or over a command
// button (unit 1 selected shows the card), or while a left drag is held.
TEST_F(ViewControl, ThePointerAtAnEdgePansWhereTheSettingsAllow) {
    const float d = 16 * 0.70710677f; // half a second of panning along a diagonal
    struct Case {
        const char* name;
        int32_t fullScreen, edgeScrollWindowed, pointerOutside, screenDrag, selected;
        uint32_t x, y;
        Vector3 moved;
    } cases[] = {
        {"full screen, right edge", -1, 0, 0, 0, 0, 799, 300, Vector3(-d, 0, d)},
        {"full screen, top edge: the screen's up", -1, 0, 0, 0, 0, 400, 0, Vector3(d, 0, d)},
        {"full screen, the middle", -1, 0, 0, 0, 0, 400, 300, Vector3(0, 0, 0)},
        {"a window without the setting", 0, 0, 0, 0, 0, 799, 300, Vector3(0, 0, 0)},
        {"a window with it", 0, -1, 0, 0, 0, 799, 300, Vector3(-d, 0, d)},
        {"the pointer gone from the window", 0, -1, -1, 0, 0, 799, 300, Vector3(0, 0, 0)},
        {"during a left drag", -1, 0, 0, -1, 0, 799, 300, Vector3(0, 0, 0)},
        {"the bottom edge beside the card", -1, 0, 0, 0, -1, 400, 599, Vector3(-d, 0, -d)},
        {"the bottom edge on the Move button", -1, 0, 0, 0, -1, 800 - 32 * 5 + 5, 599, Vector3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SetUp();
        settings.screenWidth = 800;
        settings.screenHeight = 600;
        settings.fullScreen = c.fullScreen;
        settings.edgeScrollWindowed = c.edgeScrollWindowed;
        input.pointerOutside = c.pointerOutside;
        game.orders.screenDrag = c.screenDrag;
        resizeRoster(unitRoster, 1);
        setSelected(view.selection, 1, c.selected);
        input.mouseX = c.x;
        input.mouseY = c.y;
        runFrames(30);
        const Vector3 moved = viewOrigin - Vector3(480, 11, 480);
        EXPECT_NEAR(moved.x, c.moved.x, 0.01f) << c.name;
        EXPECT_NEAR(moved.z, c.moved.z, 0.01f) << c.name;
    }
    game.orders.screenDrag = 0;
    input.pointerOutside = 0;
    resizeRoster(unitRoster, -1);
}

// A pointer outside the window is over nothing: the unit under its last position is hovered while it
// is in the window and not once it has left.
TEST_F(ViewControl, APointerOutsideTheWindowHoversNothing) {
    settings.screenWidth = 800;
    settings.screenHeight = 600;
    setUpUnitMeshes(unitMeshes, unitRoster);
    resizeRoster(unitRoster, 1);
    unitRoster.slots[1].position = Cell(480 + 30, 11 + 5, 480 + 30);
    unitRoster.slots[1].boxSize = Cell(1, 2, 1);
    const WindowPoint at = windowPointOf(camera, Vector3(30.5f, 6, 30.5f), 800, 600); // the body's middle
    input.mouseX = (uint32_t)at.x + 2; // beside the body's middle, where its triangles meet, and misses
    input.mouseY = (uint32_t)at.y;
    runFrames(1);
    ASSERT_EQ(hoveredUnit, 1) << at.x << ", " << at.y;
    input.pointerOutside = -1;
    runFrames(1);
    EXPECT_EQ(hoveredCell.x, -1);
    EXPECT_EQ(hoveredUnit, -1);
    input.pointerOutside = 0;
    resizeRoster(unitRoster, -1);
}
