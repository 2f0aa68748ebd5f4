// Mouse buttons as commands: click and Ctrl+click selection, box selection in any drag direction with
// inclusive bounds, move orders for every selected unit, the middle-button drag, the wheel's layers and zoom.
#include "app/orders.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "app/main_loop.h"
#include "sim/movement.h"
#include "tests/app/game_fixture.h"
#include "tests/sim/unit_world_fixture.h"

namespace {

const Vector3 noCell(-1, -1, -1);

// Three idle units on the ground (layer 4) of a 16 x 16 x 10 world, the view box from (1, 1, 1), and
// no key held, no drag.
class MouseOrders : public GameTest {
  protected:
    static constexpr int ground = 4;

    void SetUp() override {
        makeFlatWorld(game.sim.world, 16, 16, 10, ground - 1); // the world the orders search
        useUnits(unitRoster, 3);
        unit(1).position = Cell(3, ground, 3);
        unit(2).position = Cell(6, ground, 5);
        unit(3).position = Cell(10, ground, 12);
        std::memset(keyTable, 0, sizeof keyTable);
        viewBox = {Vector3(1, 1, 1), Vector3(64, 21, 64)};
        viewOrigin = viewBox.min;
        hoveredCell = noCell;
        hoveredUnit = -1;
        dragStart = noCell;
        game.orders.screenDrag = 0;
        panDragActive = 0;
        frameClock = FrameClock{};
    }
    void TearDown() override {
        std::memset(keyTable, 0, sizeof keyTable);
        dragStart = noCell;
        panDragActive = 0;
        resizeRoster(unitRoster, -1);
    }

    Unit& unit(int i) { return unitRoster.slots[i]; }

    std::vector<int32_t> selection() {
        std::vector<int32_t> s;
        for (int i = 1; i <= unitRoster.last; ++i) s.push_back(selectedOf(i));
        return s;
    }
    void select(const std::vector<int32_t>& s) {
        for (int i = 1; i <= unitRoster.last; ++i) selectedOf(i) = s[i - 1];
    }

    // The view-box cell of the block a unit stands on, or under a world cell.
    Vector3 blockUnder(const Vector3& cell) { return cell - viewBox.min - Vector3(0, 1, 0); }

    // The click, and the tick that carries out the order it gave.
    void rightClickAbove(const Vector3& block) {
        hoveredCell = block;
        onMouseButtonDown(game, SDL_BUTTON_RIGHT);
        onMouseButtonUp(game, SDL_BUTTON_RIGHT);
        runNextTick(game);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------------

TEST_F(MouseOrders, ClickSelectsTheHoveredUnitAndCtrlClickTogglesIt) {
    struct Case {
        const char* name;
        int ctrlKey; // 0: no Ctrl
        int32_t hovered;
        std::vector<int32_t> before, after;
    } cases[] = {
        {"click on a unit", 0, 2, {-1, 0, -1}, {0, -1, 0}},
        {"click on the ground", 0, -1, {-1, -1, 0}, {0, 0, 0}},
        {"click before the first pick names slot 0", 0, 0, {-1, 0, 0}, {0, 0, 0}},
        {"Ctrl+click on a selected unit", SDLK_LCTRL, 1, {-1, 0, -1}, {0, 0, -1}},
        {"Ctrl+click on an unselected unit", SDLK_RCTRL, 2, {-1, 0, 0}, {-1, -1, 0}},
        {"Ctrl+click on the ground", SDLK_LCTRL, -1, {-1, 0, -1}, {-1, 0, -1}},
    };
    for (const Case& c : cases) {
        select(c.before);
        if (c.ctrlKey) keyTable[c.ctrlKey] = -1;
        hoveredUnit = c.hovered;
        hoveredCell = Vector3(2, 2, 7);
        onMouseButtonDown(game, SDL_BUTTON_LEFT);
        EXPECT_EQ(selection(), c.after) << c.name;
        EXPECT_TRUE(dragStart == hoveredCell) << c.name;
        dragStart = noCell; // the release of a click without a drag is the box test's business
        keyTable[c.ctrlKey] = 0;
    }
    EXPECT_EQ(selectedOf(0), 0) << "slot 0 is never a unit";
}

// Units 1 and 2 stand at view-box cells (2, 3, 2) and (5, 3, 4); the box from (2, 3, 2) to (5, 3, 4)
// has both on its corners. Every direction of the drag selects the same two, and unit 3 stays as it was.
TEST_F(MouseOrders, BoxSelectsTheSameUnitsWhicheverWayItIsDragged) {
    const Vector3 low(2, 3, 2), high(5, 3.6f, 4); // a fractional cursor layer counts as its floor
    for (int flips = 0; flips < 8; ++flips) {
        Vector3 from = low, to = high;
        if (flips & 1) std::swap(from.x, to.x);
        if (flips & 2) std::swap(from.y, to.y);
        if (flips & 4) std::swap(from.z, to.z);
        select({0, 0, 0});
        hoveredUnit = -1;
        hoveredCell = from;
        onMouseButtonDown(game, SDL_BUTTON_LEFT);
        hoveredCell = to;
        onMouseButtonUp(game, SDL_BUTTON_LEFT);
        EXPECT_EQ(selection(), (std::vector<int32_t>{-1, -1, 0})) << "flips " << flips;
        EXPECT_TRUE(dragStart == noCell);
    }

    // The box adds to what the press selected; units outside it keep that state.
    struct Case {
        const char* name;
        int32_t pressed; // hoveredUnit at the press
        Vector3 from, to;
        std::vector<int32_t> after;
    } cases[] = {
        {"a press on unit 3, then the box round 1 and 2", 3, {2, 3, 2}, {5, 3, 4}, {-1, -1, -1}},
        {"one cell short of unit 2 in x", -1, {2, 3, 2}, {4, 3, 4}, {-1, 0, 0}},
        {"one layer above both", -1, {2, 4, 2}, {5, 8, 4}, {0, 0, 0}},
        {"exactly unit 3's cell", -1, {9, 3, 11}, {9, 3, 11}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        select({-1, -1, -1});
        hoveredUnit = c.pressed;
        hoveredCell = c.from;
        onMouseButtonDown(game, SDL_BUTTON_LEFT);
        hoveredCell = c.to;
        onMouseButtonUp(game, SDL_BUTTON_LEFT);
        EXPECT_EQ(selection(), c.after) << c.name;
        EXPECT_EQ(game.orders.screenDrag, 0) << c.name << ": the release ended the drag";
        EXPECT_TRUE(dragStart == noCell) << c.name;
    }
}

// A press over no cell starts no box of cells, only a screen drag: released where it was pressed, over a
// block whose box from the origin would hold units 1 and 2, it selects nothing.
TEST_F(MouseOrders, PressOverNoCellStartsNoBox) {
    hoveredCell = noCell;
    onMouseButtonDown(game, SDL_BUTTON_LEFT);
    hoveredCell = Vector3(20, 3, 20);
    onMouseButtonUp(game, SDL_BUTTON_LEFT);
    EXPECT_EQ(selection(), (std::vector<int32_t>{0, 0, 0}));
}

// The middle button during a left drag restarts the drag where the cursor is; its release ends the
// drag, and the left release that follows selects nothing.
TEST_F(MouseOrders, MiddlePressDuringABoxDragTakesItOver) {
    hoveredCell = Vector3(0, 3, 0);
    onMouseButtonDown(game, SDL_BUTTON_LEFT);
    hoveredCell = Vector3(8, 3, 8);
    onMouseButtonDown(game, SDL_BUTTON_MIDDLE);
    EXPECT_TRUE(dragStart == Vector3(8, 3, 8));
    EXPECT_EQ(panDragActive, -1);
    onMouseButtonUp(game, SDL_BUTTON_MIDDLE);
    EXPECT_TRUE(dragStart == noCell);
    EXPECT_EQ(panDragActive, 0);
    onMouseButtonUp(game, SDL_BUTTON_LEFT);
    EXPECT_EQ(selection(), (std::vector<int32_t>{0, 0, 0}));
}

// ---------------------------------------------------------------------------------------------------
// Selection keys
// ---------------------------------------------------------------------------------------------------

// Unit 3 is another side's: Ctrl + A and the groups never pick it. A group keeps its units while the
// selection changes; a second press of its digit soon centres the view on it, a slow one does not.
TEST_F(MouseOrders, SelectAllAndControlGroupsPickThePlayersUnits) {
    makeFlatWorld(game.sim.world, 200, 200, 10, ground - 1); // room to centre inside
    initOrders(game.orders);
    unit(3).side = 1;
    unit(1).position = Cell(130, ground, 140);
    unit(2).position = Cell(50, ground, 60);
    select({0, 0, -1});
    selectAllUnits(game);
    EXPECT_EQ(selection(), (std::vector<int32_t>{-1, -1, 0}));

    select({-1, 0, 0});
    EXPECT_TRUE(applyControlGroupKey(game, SDLK_1, KMOD_LCTRL));
    select({0, -1, -1});
    EXPECT_TRUE(applyControlGroupKey(game, SDLK_2, KMOD_RCTRL | KMOD_NUM)); // the lock keys count for nothing
    select({0, 0, 0});
    frameClock.viewMs = 5000;
    EXPECT_TRUE(applyControlGroupKey(game, SDLK_1, 0));
    EXPECT_EQ(selection(), (std::vector<int32_t>{-1, 0, 0}));
    EXPECT_TRUE(viewOrigin == Vector3(1, 1, 1)) << "one press only selects";
    frameClock.viewMs += doublePressMs;
    applyControlGroupKey(game, SDLK_1, 0);
    EXPECT_EQ(viewOrigin.x, 130 - viewBoxSpanX / 2);
    EXPECT_EQ(viewOrigin.z, 140 - viewBoxSpanZ / 2);
    applyControlGroupKey(game, SDLK_2, 0);
    EXPECT_EQ(selection(), (std::vector<int32_t>{0, -1, 0})) << "another side's unit stays out of a group";
    frameClock.viewMs += doublePressMs + 1;
    viewOrigin = Vector3(1, 1, 1);
    applyControlGroupKey(game, SDLK_2, 0);
    EXPECT_TRUE(viewOrigin == Vector3(1, 1, 1)) << "too slow for a double press";

    struct Case {
        const char* name;
        int32_t key, modifiers;
    } others[] = {{"Shift + 1", SDLK_1, KMOD_LSHIFT}, {"Alt + 1", SDLK_1, KMOD_LALT}, {"0", SDLK_0, 0},
                  {"a letter", SDLK_q, 0}};
    for (const Case& c : others) {
        select({0, -1, 0});
        EXPECT_FALSE(applyControlGroupKey(game, c.key, c.modifiers)) << c.name;
        EXPECT_EQ(selection(), (std::vector<int32_t>{0, -1, 0})) << c.name;
    }
    select({0, 0, 0});
    applyControlGroupKey(game, SDLK_1, KMOD_LCTRL); // an empty selection empties the group
    select({0, -1, 0});
    applyControlGroupKey(game, SDLK_1, 0);
    EXPECT_EQ(selection(), (std::vector<int32_t>{0, 0, 0}));
}

// Space centres on the middle of the selected units' columns; with none selected the view stays.
TEST_F(MouseOrders, CentringOnTheSelectionTakesTheMiddleOfItsUnits) {
    makeFlatWorld(game.sim.world, 200, 200, 10, ground - 1);
    unit(1).position = Cell(100, ground, 80);
    unit(2).position = Cell(140, ground, 121);
    select({0, 0, 0});
    centreOnSelection(game);
    EXPECT_TRUE(viewOrigin == Vector3(1, 1, 1));
    select({-1, -1, 0});
    centreOnSelection(game);
    EXPECT_EQ(viewOrigin.x, 120 - viewBoxSpanX / 2);
    EXPECT_EQ(viewOrigin.z, 100 - viewBoxSpanZ / 2);
}

// ---------------------------------------------------------------------------------------------------
// Move orders
// ---------------------------------------------------------------------------------------------------

TEST_F(MouseOrders, RightClickSendsEverySelectedUnitToTheCellAboveTheBlock) {
    select({-1, -1, 0});
    unit(1).stepEndMs = 100;
    unit(2).stepEndMs = 900; // in the middle of a step: it finishes that first
    frameClock.nowMs = 500;
    game.sim.timeMs = 450; // the order's tick is the one at 500
    const Vector3 target(8, ground, 8);
    rightClickAbove(blockUnder(target));
    // Unit 2 takes the free cell next to the target that is the fewest moves away.
    const Vector3 ends[3] = {{}, target, {8, ground, 7}};
    for (int i : {1, 2}) {
        ASSERT_GT(unit(i).pathLast, 0) << i;
        EXPECT_TRUE(cellVector(unit(i).waypoints[unit(i).pathLast]) == ends[i]) << i;
        EXPECT_TRUE(unit(i).waypoints[unit(i).waypointIndex] == unit(i).position) << i;
    }
    EXPECT_EQ(unit(1).waypointIndex, 1) << "its first step is taken in the order's tick";
    EXPECT_EQ(unit(1).stepStartMs, 500);
    EXPECT_EQ(unit(2).waypointIndex, 0) << "still in its old step";
    ASSERT_EQ(game.orders.markers.size(), 2u);
    EXPECT_EQ(game.orders.markers[0].substituted, 0) << "green: the target was reached";
    EXPECT_EQ(unit(1).pathLast, 5);
    EXPECT_EQ(unit(2).pathLast, 2);
    EXPECT_EQ(unit(2).stepEndMs, 900);
    EXPECT_EQ(unit(3).pathLast, 0) << "not selected";
}

// A click changes nothing of the match: it queues the player's command naming the selected units, for
// the next tick, which carries it out and sets the markers.
TEST_F(MouseOrders, AClickQueuesACommandThatTheNextTickCarriesOut) {
    select({-1, 0, -1});
    std::vector<uint8_t> before((uint8_t*)unitRoster.slots, (uint8_t*)(unitRoster.slots + 4));
    hoveredCell = blockUnder(Vector3(8, ground, 8));
    onMouseButtonDown(game, SDL_BUTTON_RIGHT);
    onMouseButtonUp(game, SDL_BUTTON_RIGHT);
    EXPECT_EQ(std::memcmp(before.data(), unitRoster.slots, before.size()), 0) << "no unit changed yet";
    EXPECT_TRUE(game.orders.markers.empty());
    ASSERT_EQ(game.commands.size(), 1u);
    const SimCommand& c = game.commands[0];
    EXPECT_EQ(c.tick, game.sim.tick + 1);
    EXPECT_EQ(c.side, playerSide);
    EXPECT_EQ(c.kind, CommandKind::Move);
    EXPECT_EQ(c.units, (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(c.target == Cell(8, ground, 8));
    runNextTick(game);
    EXPECT_TRUE(game.commands.empty());
    EXPECT_GT(unit(1).pathLast, 0);
    EXPECT_GT(unit(3).pathLast, 0);
    EXPECT_EQ(unit(2).pathLast, 0);
    EXPECT_EQ(game.orders.markers.size(), 2u);
}

// Unit 1 is walled in: it walks to its pocket's cell nearest the target, and unit 2, which can reach the
// target, goes there, not to a cell beside unit 1's.
TEST_F(MouseOrders, AUnitWithNoRouteWalksToTheNearestCellItCanReach) {
    fillWorld(game.sim.world, 1, ground, 1, 5, ground + 1, 5, Stone);
    fillWorld(game.sim.world, 2, ground, 2, 4, ground + 1, 4, Air);
    select({-1, -1, 0});
    const Vector3 target(12, ground, 6);
    rightClickAbove(blockUnder(target));
    ASSERT_EQ(unit(1).pathLast, 1);
    EXPECT_TRUE(unit(1).waypoints[1] == Cell(4, ground, 4));
    EXPECT_EQ(unit(2).pathLast, 6);
    EXPECT_TRUE(cellVector(unit(2).waypoints[6]) == target);

    hoveredCell = noCell; // a right click over the sky does nothing
    std::vector<uint8_t> roster((uint8_t*)unitRoster.slots, (uint8_t*)(unitRoster.slots + 4));
    onMouseButtonDown(game, SDL_BUTTON_RIGHT);
    EXPECT_EQ(std::memcmp(roster.data(), unitRoster.slots, roster.size()), 0);
}

// Only an order with a unit that has no route says "cannot reach": not one that reaches its target,
// nor one whose target another unit rests on.
TEST_F(MouseOrders, AnOrderWithoutARouteSaysSoOnScreen) {
    struct Case {
        const char* what;
        Vector3 target;
        bool told;
    } cases[] = {
        {"open ground", Vector3(14, ground, 3), false},
        {"unit 3's cell", Vector3(10, ground, 12), false},
        {"the pond", Vector3(10, ground, 8), true},
    };
    fillWorld(game.sim.world, 8, ground - 1, 6, 12, ground - 1, 10, Water);
    select({-1, 0, 0});
    for (const Case& c : cases) {
        game.files.notice.clear();
        rightClickAbove(blockUnder(c.target));
        EXPECT_EQ(game.files.notice == cannotReachNotice, c.told) << c.what << ": " << game.files.notice;
        unit(1).position = Cell(3, ground, 3);
        unit(1).pathLast = 0;
    }
}

// ---------------------------------------------------------------------------------------------------
// The wheel
// ---------------------------------------------------------------------------------------------------

// Without a drag the wheel zooms, six cells a notch, and with Shift moves the view box a layer.
TEST_F(MouseOrders, WheelMovesTheCursorLayerDuringADragAndZoomsOtherwise) {
    struct Case {
        const char* name;
        bool drag;
        int shiftKey;
        int button;
        float startY, cursorY; // dragStart.y and hoveredCell.y before
        float startAfter, cursorAfter, originAfter;
        float nearer; // cells the eye came nearer its target
    } cases[] = {
        {"up, no drag", false, 0, SDL_BUTTON_WHEELUP, -1, 3, -1, 3, 11, 6},
        {"down, no drag", false, 0, SDL_BUTTON_WHEELDOWN, -1, 3, -1, 3, 11, -6},
        {"Shift+up, no drag", false, SDLK_LSHIFT, SDL_BUTTON_WHEELUP, -1, 3, -1, 3, 12, 0},
        {"Shift+down, no drag", false, SDLK_RSHIFT, SDL_BUTTON_WHEELDOWN, -1, 3, -1, 3, 10, 0},
        {"up during a drag", true, 0, SDL_BUTTON_WHEELUP, 3, 5, 3, 6, 11, 0},
        {"down during a drag", true, 0, SDL_BUTTON_WHEELDOWN, 3, 5, 3, 4, 11, 0},
        {"Shift+up", true, SDLK_LSHIFT, SDL_BUTTON_WHEELUP, 3, 5, 4, 6, 11, 0},
        {"Shift+up at the top layer", true, SDLK_RSHIFT, SDL_BUTTON_WHEELUP, 20, 20, 20, 21, 11, 0},
        {"Shift+down", true, SDLK_RSHIFT, SDL_BUTTON_WHEELDOWN, 3, 5, 2, 4, 11, 0},
        {"Shift+down at layer 0", true, SDLK_LSHIFT, SDL_BUTTON_WHEELDOWN, 0, 2, 0, 1, 11, 0},
    };
    for (const Case& c : cases) {
        viewBox = {Vector3(480, 11, 480), Vector3(543, 31, 543)};
        viewOrigin = Vector3(480, 11, 480);
        initCamera(camera);
        setCameraStartPose(camera);
        const float distance = length(camera.eye - camera.target);
        dragStart = c.drag ? Vector3(4, c.startY, 4) : noCell;
        hoveredCell = Vector3(6, c.cursorY, 6);
        if (c.shiftKey) keyTable[c.shiftKey] = -1;
        onMouseButtonDown(game, c.button);
        onMouseButtonUp(game, c.button);
        EXPECT_EQ(dragStart.y, c.startAfter) << c.name;
        EXPECT_EQ(hoveredCell.y, c.cursorAfter) << c.name;
        EXPECT_EQ(viewOrigin.y, c.originAfter) << c.name;
        EXPECT_NEAR(distance - length(camera.eye - camera.target), c.nearer, 0.01f) << c.name;
        EXPECT_EQ(view.dragLayerMoved != 0, c.drag)
            << c.name << ": a drag's cell box shows once its layer moved";
        keyTable[c.shiftKey] = 0;
        view.dragLayerMoved = 0;
    }
}

// One Shift notch without a drag moves the view box one layer at the next update, within the world's
// clamps.
TEST_F(MouseOrders, ShiftWheelWithoutADragMovesTheViewBoxOneLayer) {
    game.sim.world.sizeX = game.sim.world.sizeZ =
        1024; // the clamps of the default world, with the flat world's grids
    game.sim.world.height = 40;
    keyTable[SDLK_LSHIFT] = -1;
    viewBox = {Vector3(480, 11, 480), Vector3(543, 31, 543)};
    viewOrigin = Vector3(480, 11, 480);
    onMouseButtonDown(game, SDL_BUTTON_WHEELUP);
    keepViewBoxInWorld(game);
    EXPECT_TRUE(viewBox.min == Vector3(480, 12, 480));
    EXPECT_TRUE(viewBox.max == Vector3(543, 32, 543));

    viewOrigin.y = 20;
    keepViewBoxInWorld(game);
    onMouseButtonDown(game, SDL_BUTTON_WHEELUP);
    keepViewBoxInWorld(game);
    EXPECT_EQ(viewOrigin.y, 20);
    EXPECT_TRUE(viewBox.max == Vector3(543, 40, 543));
    run.worldMeshDirty = 0;
}

// Units ordered together end on cells of their own, next to the target; cells where other units stand
// or walk to are passed over; a unit sent where it already stands halts after its step.
TEST_F(MouseOrders, UnitsOrderedToOneCellEndOnDistinctCellsBesideIt) {
    struct Case {
        const char* name;
        std::vector<int32_t> selected;
        Vector3 target;
        std::vector<Vector3> ends; // of units 1, 2 and 3; (0, 0, 0) for no path
    } cases[] = {
        {"two units, open ground", {-1, -1, 0}, {8, ground, 8}, {{8, ground, 8}, {8, ground, 7}, {}}},
        {"three units", {-1, -1, -1}, {8, ground, 8}, {{8, ground, 8}, {8, ground, 7}, {8, ground, 9}}},
        {"the target where unselected unit 3 stands", {-1, 0, 0}, {10, ground, 12},
         {{10, ground, 11}, {}, {}}},
        {"unit 2 sent onto its own cell", {0, -1, 0}, {6, ground, 5}, {{}, {}, {}}},
    };
    for (const Case& c : cases) {
        SetUp();
        select(c.selected);
        rightClickAbove(blockUnder(c.target));
        for (int i = 1; i <= 3; ++i) {
            const Unit& u = unit(i);
            const Cell end = u.pathLast > 0 ? u.waypoints[u.pathLast] : Cell();
            EXPECT_TRUE(cellVector(end) == c.ends[i - 1])
                << c.name << ": unit " << i << " ends at " << toText(end);
        }
        resizeRoster(unitRoster, -1);
    }
}

// A unit that stands in another's way is not in its way for long: what later orders pass over is where
// each unit will end, never where it stands now. Unit 3 is first sent off to (12, 4, 4), and while it has
// not yet left (10, 4, 12) the others are ordered, together or alone.
TEST_F(MouseOrders, OrdersPassOverWhereOtherUnitsWillEndNotWhereTheyStand) {
    struct Case {
        const char* name;
        std::vector<int32_t> selected; // of units 1 and 2
        Vector3 target;
        Vector3 ends[2]; // of units 1 and 2; (0, 0, 0) for no path
        int32_t substituted;
    } cases[] = {
        {"together, unit 2 on the target", {-1, -1}, {6, ground, 5}, {{6, ground, 5}, {7, ground, 5}}, 0},
        {"onto the cell unit 3 is leaving", {-1, 0}, {10, ground, 12}, {{10, ground, 12}, {}}, 0},
        {"onto the cell unit 3 walks to", {0, -1}, {12, ground, 4}, {{}, {11, ground, 4}}, -1},
    };
    for (const Case& c : cases) {
        SetUp();
        select({0, 0, -1});
        rightClickAbove(blockUnder(Vector3(12, ground, 4)));
        ASSERT_GT(unit(3).pathLast, 0) << c.name;
        select({c.selected[0], c.selected[1], 0});
        rightClickAbove(blockUnder(c.target));
        for (int i = 1; i <= 2; ++i) {
            const Unit& u = unit(i);
            const Cell end = u.pathLast > 0 ? u.waypoints[u.pathLast] : Cell();
            EXPECT_TRUE(cellVector(end) == c.ends[i - 1])
                << c.name << ": unit " << i << " ends at " << toText(end);
        }
        ASSERT_FALSE(game.orders.markers.empty()) << c.name;
        EXPECT_EQ(game.orders.markers[0].substituted, c.substituted) << c.name;
        EXPECT_TRUE(unit(3).waypoints[unit(3).pathLast] == Cell(12, ground, 4)) << c.name;
        resizeRoster(unitRoster, -1);
    }
}

// The order marker: green on a reached target, amber on the nearest substitute, and a target on an
// unexplored block is the top of the true world's column there.
TEST_F(MouseOrders, OrdersIntoWaterOrTheUnknownGoToTheNearestCellAndSaySo) {
    fillWorld(game.sim.world, 8, ground - 1, 6, 12, ground - 1, 10, Water);
    select({-1, 0, 0});
    rightClickAbove(blockUnder(Vector3(10, ground, 8))); // the block clicked is the pond's water
    ASSERT_GT(unit(1).pathLast, 0);
    EXPECT_TRUE(unit(1).waypoints[unit(1).pathLast] == Cell(7, ground, 8));
    ASSERT_EQ(game.orders.markers.size(), 1u);
    EXPECT_NE(game.orders.markers[0].substituted, 0) << "amber";

    // Nothing explored: the known world is the unknown code everywhere, whatever the block clicked.
    ASSERT_TRUE(game.sim.world.knownGrid.cells);
    World& world = game.sim.world;
    for (int x = 0; x <= world.sizeX + 1; ++x)
        for (int z = 0; z <= world.sizeZ + 1; ++z)
            for (int y = 0; y <= world.height + 1; ++y) setKnown(world, x, y, z, Border);
    EXPECT_TRUE(orderTargetAbove(game, Vector3(4, 8, 4)) == Cell(5, ground, 5));
}

// On explored land the block clicked is the one the player sees, so the unit goes to the cell on top of
// it, with a green marker, even where the true column goes on above it: under a stone roof the order
// is the cell under the roof, not the roof's top (which no unit could climb to). Everything is seen.
TEST_F(MouseOrders, ARightClickOnSeenGroundSendsTheUnitOnTopOfThatBlock) {
    World& world = game.sim.world;
    fillWorld(world, 8, ground + 2, 8, 8, ground + 2, 8, Stone); // the roof, two cells over the ground
    for (int x = 1; x <= world.sizeX; ++x)
        for (int z = 1; z <= world.sizeZ; ++z)
            for (int y = 1; y <= world.height; ++y) {
                const uint8_t truth = blockAt(world.worldGrid, x, y, z);
                setKnown(world, x, y, z, truth == Air ? (uint8_t)Fog : truth);
            }
    struct Case {
        const char* name;
        Vector3 block; // world cell of the block clicked
        Vector3 target;
    } cases[] = {
        {"open ground", {10, ground - 1, 6}, {10, ground, 6}},
        {"ground under a roof", {8, ground - 1, 8}, {8, ground, 8}},
    };
    for (const Case& c : cases) {
        unit(1).pathLast = 0;
        select({-1, 0, 0});
        rightClickAbove(c.block - viewBox.min);
        ASSERT_GT(unit(1).pathLast, 0) << c.name;
        EXPECT_TRUE(cellVector(unit(1).waypoints[unit(1).pathLast]) == c.target) << c.name;
        ASSERT_EQ(game.orders.markers.size(), 1u) << c.name;
        EXPECT_TRUE(cellVector(game.orders.markers[0].cell) == c.target) << c.name;
        EXPECT_EQ(game.orders.markers[0].substituted, 0) << c.name << ": green, the target was reached";
    }
}

TEST_F(MouseOrders, StopHaltsAfterTheStepAndPatrolWalksBackAndForth) {
    select({-1, 0, 0});
    const Cell start = unit(1).position, far(9, ground, 3);
    orderPatrol(game, far);
    runNextTick(game); // takes the order and the first step
    ASSERT_EQ(unit(1).pathLast, 6);
    EXPECT_NE(unit(1).patrolling, 0);
    // A patrol turns round in the tick it arrives, so an arrival shows as entering an end cell.
    int out = 0, back = 0; // arrivals at the far end and back at the start
    for (int32_t t = 100; t <= 4000; t += tickMs) {
        const Cell before = unit(1).position;
        runNextTick(game);
        const bool entered = !(unit(1).position == before);
        out += entered && unit(1).position == far;
        back += entered && unit(1).position == start;
    }
    EXPECT_GE(out, 2);
    EXPECT_GE(back, 1);
    EXPECT_NE(unit(1).patrolling, 0) << "still patrolling";

    // Stop in the middle of a step: the step ends where it was going, and nothing more.
    unit(1).waypointIndex = 2;
    unit(1).pathLast = 6;
    unit(1).position = unit(1).waypoints[2];
    unit(1).stepEndMs = game.sim.timeMs + 1000; // the step runs on past the stop's tick
    orderStop(game);
    runNextTick(game);
    EXPECT_EQ(unit(1).pathLast, 2);
    EXPECT_EQ(unit(1).patrolling, 0);
    stepUnits(unitRoster, game.sim.world, game.sim.sightTree, 100000);
    EXPECT_EQ(unit(1).pathLast, 0);
    EXPECT_TRUE(unit(1).position == unit(1).waypoints[2]);
}

TEST_F(MouseOrders, AnArmedMoveTakesTheNextLeftClickAndARightClickDisarmsIt) {
    select({-1, 0, 0});
    armMoveOrder(game);
    hoveredCell = blockUnder(Vector3(8, ground, 8));
    onMouseButtonDown(game, SDL_BUTTON_LEFT);
    runNextTick(game);
    EXPECT_EQ(selection(), (std::vector<int32_t>{-1, 0, 0})) << "the click ordered, it did not select";
    EXPECT_TRUE(dragStart == noCell);
    ASSERT_GT(unit(1).pathLast, 0);
    EXPECT_TRUE(unit(1).waypoints[unit(1).pathLast] == Cell(8, ground, 8));
    onMouseButtonUp(game, SDL_BUTTON_LEFT);
    EXPECT_FALSE(disarmMoveOrder(game)) << "one click only";

    armMoveOrder(game);
    unit(1).pathLast = 0;
    onMouseButtonDown(game, SDL_BUTTON_RIGHT);
    EXPECT_EQ(unit(1).pathLast, 0) << "the right click only disarmed";
    EXPECT_FALSE(disarmMoveOrder(game));
}

// The start view's natural drag: the box of cells between the two ends is a sliver along one axis that
// holds neither unit, but both bodies lie inside the screen rectangle. A press and release a few pixels
// apart are a click, judged by the cells alone; a unit on a boxed block counts as boxed.
TEST_F(MouseOrders, ADragSelectsWhatItCoversOnTheScreen) {
    settings.screenWidth = 800;
    settings.screenHeight = 600;
    setCameraStartPose(camera);
    viewBox = {Vector3(480, 11, 480), Vector3(543, 31, 543)};
    unit(1).position = Cell(504, 18, 520);
    unit(2).position = Cell(520, 24, 504);
    unit(3).position = Cell(600, 18, 600); // outside the view box
    struct Case {
        const char* name;
        uint32_t x0, y0, x1, y1;
        Vector3 from, to; // the drag's cells
        std::vector<int32_t> after;
    } cases[] = {
        {"across both", 280, 170, 544, 266, {10, 6, 10}, {12, 6, 10}, {-1, -1, 0}},
        {"a click's few pixels", 280, 170, 283, 173, {10, 6, 10}, {12, 6, 10}, {0, 0, 0}},
        {"the cells under unit 1, clicked", 10, 10, 10, 10, {24, 6, 40}, {24, 6, 40}, {-1, 0, 0}},
        {"far from both", 0, 0, 60, 60, {0, 0, 0}, {1, 0, 1}, {0, 0, 0}},
        // Pressed on the sky or the unexplored black: no block under either end.
        {"from the sky across both", 280, 170, 544, 266, noCell, noCell, {-1, -1, 0}},
        {"from the sky onto a block", 280, 170, 544, 266, noCell, {12, 6, 10}, {-1, -1, 0}},
        {"a click on the sky", 280, 170, 282, 171, noCell, noCell, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        select({0, 0, 0});
        hoveredUnit = -1;
        input.mouseX = c.x0, input.mouseY = c.y0;
        hoveredCell = c.from;
        onMouseButtonDown(game, SDL_BUTTON_LEFT);
        input.mouseX = c.x1, input.mouseY = c.y1;
        hoveredCell = c.to;
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(boxDragSelects(game, i), c.after[i - 1] != 0) << c.name << " " << i;
        onMouseButtonUp(game, SDL_BUTTON_LEFT);
        EXPECT_EQ(selection(), c.after) << c.name;
        EXPECT_EQ(game.orders.screenDrag, 0) << c.name << ": the release ended the drag";
        if (c.from.x <= -1) {
            EXPECT_TRUE(hoveredCell == c.to) << c.name << ": the cursor is left as it was";
        }
    }
}
