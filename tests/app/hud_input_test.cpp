// The heads-up display takes its presses: portraits select and centre, the command card's buttons and
// hotkeys give their orders, the minimap steers the view and sends the units, and none of it reaches
// the world behind.
#include "app/hud_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/main_loop.h"
#include "app/orders.h"
#include "sim/movement.h"
#include "tests/app/game_fixture.h"
#include "tests/sim/unit_world_fixture.h"
#include "ui/command_card.h"
#include "world/minimap.h"

namespace {

const Vector3 noCell(-1, -1, -1);
uint32_t fakeTicks = 0;
uint32_t readFakeTicks() { return fakeTicks; }

// Two idle units on the ground (layer 4) of a flat 128 x 128 world, both selected, the start camera
// over the view box from (1, 1, 1), an 800 x 600 window.
class HudInput : public GameTest {
  protected:
    static constexpr int ground = 4;
    void SetUp() override {
        makeFlatWorld(game.sim.world, 128, 128, 10, ground - 1);
        useUnits(unitRoster, 2);
        unit(1).position = Cell(10, ground, 10);
        unit(2).position = Cell(20, ground, 12);
        selectedOf(1) = selectedOf(2) = -1;
        std::memset(keyTable, 0, sizeof keyTable);
        setCameraStartPose(camera);
        viewBox = viewBoxAt(Vector3(1, 1, 1));
        viewOrigin = viewBox.min;
        hoveredCell = noCell;
        hoveredUnit = -1;
        settings.screenWidth = 800;
        settings.screenHeight = 600;
        game.hud.realTicks = readFakeTicks;
        fakeTicks = 100000;
    }
    Unit& unit(int i) { return unitRoster.slots[i]; }
    Command armed() {
        return game.orders.patrolArmed ? Command::Patrol : game.orders.moveArmed ? Command::Move : Command::None;
    }

    void button(InputKind kind, int b, int x, int y) {
        InputEvent in{};
        in.kind = kind;
        in.button = b;
        in.x = (uint32_t)x;
        in.y = (uint32_t)y;
        applyGameInput(game, in);
    }
    void click(int b, int x, int y) {
        button(InputKind::ButtonDown, b, x, y);
        button(InputKind::ButtonUp, b, x, y);
    }
    void key(int symbol) {
        InputEvent in{};
        in.kind = InputKind::KeyDown;
        in.key = symbol;
        applyGameInput(game, in);
    }
    // Runs ticks, the queued commands first, until no unit walks.
    void walkAll() {
        for (int tick = 0; tick < 2000; ++tick) {
            runNextTick(game);
            if (unit(1).pathLast == 0 && unit(2).pathLast == 0) return;
        }
    }
    // The window pixel whose middle lies nearest model point (u, v) of the minimap's square.
    ScreenPoint onMinimap(float u, float v) {
        ScreenQuad q = minimapQuad(game);
        EXPECT_TRUE(q.valid);
        ScreenPoint best{-1, -1, false};
        float bestDistance = 1e9f;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                float pu, pv;
                if (!minimapSpotAt(q, x + 0.5f, y + 0.5f, pu, pv)) continue;
                float d = std::hypot(pu - u, pv - v);
                if (d < bestDistance) bestDistance = d, best = ScreenPoint{(float)x, (float)y, true};
            }
        return best;
    }
};

} // namespace

TEST_F(HudInput, APortraitSelectsItsUnitAloneAndASecondPressSoonCentresTheView) {
    hoveredUnit = 1; // what the world would select behind the portrait
    hoveredCell = Vector3(5, 3, 5);
    click(SDL_BUTTON_LEFT, 751 - 20, 20); // column 1: the second selected unit
    EXPECT_EQ(selectedOf(1), 0);
    EXPECT_EQ(selectedOf(2), -1);
    EXPECT_EQ(dragStart.x, -1) << "the press reached the world";
    EXPECT_EQ(game.orders.screenDrag, 0) << "the press reached the world";
    EXPECT_EQ(viewOrigin.x, 1);

    fakeTicks += doubleClickMs;
    unit(2).position = Cell(80, ground, 70);
    click(SDL_BUTTON_LEFT, 780, 20); // now unit 2 is the only portrait, in column 0
    EXPECT_EQ(selectedOf(2), -1);
    EXPECT_EQ(viewOrigin.x, 80 - 32);
    EXPECT_EQ(viewOrigin.z, 70 - 32);

    // Too slow for a double press: the view stays.
    viewOrigin = Vector3(40, 1, 40);
    click(SDL_BUTTON_LEFT, 780, 50); // the bar counts as the portrait
    fakeTicks += doubleClickMs + 1;
    click(SDL_BUTTON_LEFT, 780, 20);
    EXPECT_EQ(viewOrigin.x, 40);
}

// With both selected, the first press on the left portrait leaves unit 2 alone in the right column and
// nothing under the pointer: the second press there still centres on unit 2 and never reaches the
// world; a press after the pair, or one a few pixels too far, is the world's again.
TEST_F(HudInput, ADoublePressOnAPortraitCentresOnItsUnitThoughThePortraitMoved) {
    unit(2).position = Cell(80, ground, 70);
    hoveredUnit = 1;
    hoveredCell = Vector3(5, 3, 5);
    const int x = 751 - 20, y = 20; // column 1: the second selected unit
    click(SDL_BUTTON_LEFT, x, y);
    ASSERT_EQ(selectedOf(2), -1);
    ASSERT_EQ(selectedOf(1), 0);
    fakeTicks += doubleClickMs / 2;
    click(SDL_BUTTON_LEFT, x + (int)dragSlopPixels, y - 1);
    EXPECT_EQ(selectedOf(1), 0) << "the second press reached the world";
    EXPECT_EQ(selectedOf(2), -1);
    EXPECT_EQ(viewOrigin.x, 80 - 32);
    EXPECT_EQ(viewOrigin.z, 70 - 32);

    struct Case {
        const char* name;
        uint32_t wait; // real ms after the first press
        int dx;        // pixels right of it
    } cases[] = {
        {"too slow", doubleClickMs + 1, 0},
        {"too far", 10, (int)dragSlopPixels + 1},
    };
    for (const Case& c : cases) {
        selectedOf(1) = selectedOf(2) = -1;
        viewOrigin = Vector3(40, 1, 40);
        click(SDL_BUTTON_LEFT, x, y);
        fakeTicks += c.wait;
        button(InputKind::ButtonDown, SDL_BUTTON_LEFT, x + c.dx, y);
        EXPECT_EQ(selectedOf(1), -1) << c.name << ": the world's press selects the hovered unit";
        EXPECT_EQ(viewOrigin.x, 40) << c.name;
        button(InputKind::ButtonUp, SDL_BUTTON_LEFT, x + c.dx, y);
        fakeTicks += doubleClickMs + 1; // the next case starts a new pair
    }
}

TEST_F(HudInput, StopHaltsAfterTheStepUnderWayAndKeepsTheSelection) {
    orderMove(game, Cell(60, ground, 10));
    runNextTick(game); // takes the order and the first step
    ASSERT_GT(unit(1).pathLast, 0);
    const Cell stepEnd = unit(1).position;
    const int32_t stepEndMs = unit(1).stepEndMs;
    hoveredUnit = -1;
    hoveredCell = Vector3(30, 3, 30);
    click(SDL_BUTTON_LEFT, 800 - 32 * 4 + 5, 590); // slot 4: Stop
    EXPECT_EQ(selectedOf(1), -1);
    EXPECT_EQ(selectedOf(2), -1);
    EXPECT_EQ(dragStart.x, -1);
    walkAll();
    EXPECT_EQ(unit(1).position == stepEnd, -1);
    EXPECT_EQ(unit(1).stepEndMs, stepEndMs) << "the step under way is not cut short";

    // Its hotkey does the same.
    orderMove(game, Cell(60, ground, 10));
    key(SDLK_s);
    runNextTick(game); // the move, then the stop
    EXPECT_EQ(unit(1).pathLast, 0);
    EXPECT_EQ(unit(2).pathLast, 0);
}

TEST_F(HudInput, MoveArmsTheNextLeftClickOnTheGroundAndRightDisarms) {
    click(SDL_BUTTON_LEFT, 800 - 32 * 5 + 5, 590); // slot 5: Move
    EXPECT_EQ(armed(), Command::Move);
    hoveredCell = Vector3(30, ground - 2, 20); // the block under world cell (31, 4, 21)
    hoveredUnit = -1;
    click(SDL_BUTTON_LEFT, 400, 300);
    EXPECT_EQ(armed(), Command::None);
    EXPECT_EQ(selectedOf(1), -1) << "the click selected instead of ordering";
    EXPECT_EQ(dragStart.x, -1);
    walkAll();
    EXPECT_EQ(unit(1).position == Cell(31, ground, 21), -1);

    key(SDLK_m);
    EXPECT_EQ(armed(), Command::Move);
    click(SDL_BUTTON_RIGHT, 400, 300);
    EXPECT_EQ(armed(), Command::None);
    EXPECT_EQ(unit(1).pathLast, 0) << "the disarming click gave an order";

    // Attack and Build are there to see but do nothing, by button or key.
    click(SDL_BUTTON_LEFT, 800 - 32 * 3 + 5, 590);
    key(SDLK_b);
    EXPECT_EQ(armed(), Command::None);
}

TEST_F(HudInput, PatrolWalksToTheCellAndBackUntilAnotherOrder) {
    selectedOf(2) = 0;
    key(SDLK_p);
    ASSERT_EQ(armed(), Command::Patrol);
    hoveredCell = Vector3(15, ground - 2, 9); // under world cell (16, 4, 10)
    click(SDL_BUTTON_LEFT, 400, 300);
    const Cell there(16, ground, 10), home(10, ground, 10);
    for (int leg = 0; leg < 4; ++leg) {
        for (int tick = 0; tick < 200 && unit(1).pathLast == 0; ++tick) runNextTick(game);
        ASSERT_GT(unit(1).pathLast, 0) << "leg " << leg;
        const Cell goal = unit(1).waypoints[unit(1).pathLast];
        EXPECT_EQ(goal == (leg % 2 ? home : there), -1) << "leg " << leg << " goes to " << toText(goal);
        // It turns round in the tick it arrives: the walk's end changes.
        for (int tick = 0; tick < 400 && unit(1).pathLast > 0 && unit(1).waypoints[unit(1).pathLast] == goal;
             ++tick)
            runNextTick(game);
    }
    // A right-click order ends the patrol.
    hoveredCell = Vector3(40, ground - 2, 40);
    click(SDL_BUTTON_RIGHT, 400, 300);
    walkAll();
    EXPECT_EQ(unit(1).position == Cell(41, ground, 41), -1);
    runNextTick(game);
    EXPECT_EQ(unit(1).pathLast, 0);
}

TEST_F(HudInput, TheMinimapSteersTheViewAndSendsTheUnitsToAColumn) {
    // Column (64, 64) of the model's 1024 x 1024 is u = v = 1 / 16.
    ScreenPoint p = onMinimap(1.0f / 16 + 0.002f, 1.0f / 16 + 0.002f);
    hoveredUnit = 1;
    click(SDL_BUTTON_LEFT, (int)p.x, (int)p.y);
    EXPECT_EQ(selectedOf(2), -1) << "the press reached the world";
    EXPECT_NEAR(viewOrigin.x, 64 - 32, 3);
    EXPECT_NEAR(viewOrigin.z, 64 - 32, 3);

    // A drag keeps moving the view while the button is held, and stops with its release.
    button(InputKind::ButtonDown, SDL_BUTTON_LEFT, (int)p.x, (int)p.y);
    ScreenPoint q = onMinimap(1.0f / 32, 3.0f / 32);
    InputEvent motion{};
    motion.kind = InputKind::Motion;
    motion.x = (uint32_t)q.x;
    motion.y = (uint32_t)q.y;
    applyGameInput(game, motion);
    EXPECT_NEAR(viewOrigin.x, 1, 3); // column 32 is kept at the world's edge
    EXPECT_NEAR(viewOrigin.z, 96 - 32, 3);
    button(InputKind::ButtonUp, SDL_BUTTON_LEFT, (int)q.x, (int)q.y);
    motion.x = (uint32_t)p.x;
    motion.y = (uint32_t)p.y;
    applyGameInput(game, motion);
    EXPECT_NEAR(viewOrigin.z, 96 - 32, 3);
    // A drag whose release a menu or a new window swallowed ends with them.
    button(InputKind::ButtonDown, SDL_BUTTON_LEFT, (int)q.x, (int)q.y);
    endHudPresses(game.hud);
    applyGameInput(game, motion);
    EXPECT_NEAR(viewOrigin.z, 96 - 32, 3);

    // A right click sends both units to the top of that column, the second beside the first.
    ScreenPoint r = onMinimap(40.5f / 1024, 30.5f / 1024);
    click(SDL_BUTTON_RIGHT, (int)r.x, (int)r.y);
    walkAll();
    EXPECT_NEAR(unit(1).position.x, 40, 3);
    EXPECT_NEAR(unit(1).position.z, 30, 3);
    EXPECT_LT(length(cellVector(unit(2).position - unit(1).position)), 8);
    EXPECT_EQ(unit(2).position == unit(1).position, 0);
    for (int i : {1, 2}) EXPECT_EQ(unit(i).position.y, ground) << i;
}

TEST_F(HudInput, AWorldDragEndsOverTheDisplayButAStrayReleaseThereIsTaken) {
    hoveredCell = Vector3(5, 3, 5);
    hoveredUnit = -1;
    button(InputKind::ButtonDown, SDL_BUTTON_LEFT, 300, 300);
    ASSERT_EQ(dragStart.x, 5);
    button(InputKind::ButtonUp, SDL_BUTTON_LEFT, 780, 20);
    EXPECT_EQ(dragStart.x, -1) << "the box drag outlived its release";
    // No drag: a release over the card reaches nothing.
    selectedOf(1) = -1;
    button(InputKind::ButtonUp, SDL_BUTTON_LEFT, 700, 590);
    EXPECT_EQ(selectedOf(1), -1);
    // Every button over the display is taken: the wheel does not zoom or move the view box there.
    const Vector3 before = viewOrigin, eye = camera.eye;
    click(SDL_BUTTON_WHEELUP, 700, 590);
    EXPECT_EQ(viewOrigin == before, -1);
    EXPECT_EQ(camera.eye == eye, -1);
}

// The pointer leaving the window (SDL's mouse focus lost) takes the command button's tooltip and the
// pointer readout with it; a keyboard focus change leaves them, and a motion brings the pointer back.
TEST_F(HudInput, ThePointerLeavingTheWindowClearsTheTooltip) {
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 800 - 32 * 5 + 5; // slot 5: Move
    motion.motion.y = 590;
    handleGameEvent(game, motion);
    ASSERT_EQ(game.hud.hoveredSlot, 5);
    SDL_Event focus = {};
    focus.type = SDL_ACTIVEEVENT;
    focus.active.gain = 0;
    focus.active.state = SDL_APPINPUTFOCUS;
    handleGameEvent(game, focus);
    EXPECT_EQ(game.hud.hoveredSlot, 5) << "the keyboard's focus is not the pointer";
    EXPECT_EQ(input.pointerOutside, 0);
    focus.active.state = SDL_APPMOUSEFOCUS;
    handleGameEvent(game, focus);
    EXPECT_EQ(game.hud.hoveredSlot, 0);
    EXPECT_EQ(input.pointerOutside, -1);
    focus.active.gain = 1;
    handleGameEvent(game, focus);
    EXPECT_EQ(input.pointerOutside, 0);
    input.pointerOutside = -1;
    handleGameEvent(game, motion);
    EXPECT_EQ(input.pointerOutside, 0) << "a motion is a pointer in the window";
    EXPECT_EQ(game.hud.hoveredSlot, 5);
}
