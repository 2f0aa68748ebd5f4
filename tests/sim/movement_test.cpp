// Movement: the step schedule (level, climbing, descending, late frames), idle units, the vision
// carried along, the move order's contract, and counts that balance over thousands of steps.
#include "sim/movement.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "sim/exploration.h"
#include "sim/path_finding.h"
#include "sim/vision.h"
#include "tests/sim/unit_world_fixture.h"
#include "units/unit_meshes.h"

namespace {

constexpr int ground = 4;

// A 16 x 16 x 10 world with ground at layer 4, the sight tree, and `count` idle units.
World& useSmallWalkWorld(UnitRoster& roster, int count) {
    ensureSightTree();
    World& world = useFlatWorld(16, 16, 10, ground - 1);
    useUnits(roster, count);
    return world;
}

// The search tables of every order here.
PathSearch& moveSearch() {
    static PathSearch search = {};
    return search;
}

// Gives the unit the path findPath finds from where it stands to target; false when there is none.
bool orderTo(World& world, Unit& unit, const Cell& target, int32_t nowMs) {
    CellPath path{nullptr, -1};
    findPath(path, moveSearch(), world, unit, target);
    bool taken = assignPath(unit, path, nowMs);
    freePath(path);
    return taken;
}

struct Expected {
    int32_t now;
    int32_t moved;
    Cell position;
    int32_t stepStartMs, stepEndMs, pathLast;
};

void expectSchedule(UnitRoster& unitRoster, World& world, Unit& unit, const std::vector<Expected>& schedule) {
    for (const Expected& e : schedule) {
        EXPECT_EQ(stepUnits(unitRoster, world, ensureSightTree(), e.now), e.moved) << "at " << e.now;
        EXPECT_TRUE(unit.position == e.position) << "at " << e.now << ": " << toText(unit.position);
        EXPECT_EQ(unit.stepStartMs, e.stepStartMs) << "at " << e.now;
        EXPECT_EQ(unit.stepEndMs, e.stepEndMs) << "at " << e.now;
        EXPECT_EQ(unit.pathLast, e.pathLast) << "at " << e.now;
    }
}

// Every viewer count zero, and every seen cell shows the truth, with seen air as Fog.
void expectVisionBalanced(const World& world) {
    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u);
    EXPECT_EQ(cellsNotShowingTheTruth(world), 0u);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Schedule
// ---------------------------------------------------------------------------------------------------

TEST(StepUnits, WalksALevelPathOneCellPerHundredMs) {
    OwnedRoster unitRoster;
    World& world = useSmallWalkWorld(unitRoster, 1);
    Unit& unit = unitRoster.slots[1];
    unit.position = Cell(4, ground, 4);
    unit.stepEndMs = 400;
    const int32_t t = 1000;
    ASSERT_TRUE(orderTo(world, unit, Cell(7, ground, 4), t));
    EXPECT_EQ(unit.stepEndMs, t);
    expectSchedule(unitRoster, world, unit,
                   {
                       {t, -1, {5, ground, 4}, t, t + 100, 3},
                       {t + 99, 0, {5, ground, 4}, t, t + 100, 3},
                       {t + 100, -1, {6, ground, 4}, t + 100, t + 200, 3},
                       {t + 200, -1, {7, ground, 4}, t + 200, t + 300, 3},
                       {t + 299, 0, {7, ground, 4}, t + 200, t + 300, 3},
                       {t + 300, 0, {7, ground, 4}, t + 200, t + 300, 0},
                       {t + 900, 0, {7, ground, 4}, t + 200, t + 300, 0},
                   });
    EXPECT_EQ(unit.waypointIndex, 0);
    EXPECT_TRUE(unit.previousPosition == Cell(6, ground, 4));
}

TEST(StepUnits, AClimbTakesFiftyMsMoreAndADescentNone) {
    OwnedRoster unitRoster;
    World& world = useSmallWalkWorld(unitRoster, 1);
    fillWorld(5, ground, 4, 5, ground, 4, Grass);
    Unit& unit = unitRoster.slots[1];
    unit.position = Cell(4, ground, 4);
    const int32_t t = 500;
    ASSERT_TRUE(orderTo(world, unit, Cell(6, ground, 4), t));
    ASSERT_TRUE(unit.waypoints[1] == Cell(5, ground + 1, 4)) << "the climb comes first";
    expectSchedule(unitRoster, world, unit,
                   {
                       {t, -1, {5, ground + 1, 4}, t, t + 150, 2},
                       {t + 149, 0, {5, ground + 1, 4}, t, t + 150, 2},
                       {t + 150, -1, {6, ground, 4}, t + 150, t + 250, 2},
                       {t + 250, 0, {6, ground, 4}, t + 150, t + 250, 0},
                   });
}

// Frames 250 ms apart: one step per frame, each starting where the last one ended.
TEST(StepUnits, LateFramesCatchUpFromTheOldStepEnd) {
    OwnedRoster unitRoster;
    World& world = useSmallWalkWorld(unitRoster, 1);
    Unit& unit = unitRoster.slots[1];
    unit.position = Cell(2, ground, 2);
    const int32_t t = 2000;
    ASSERT_TRUE(orderTo(world, unit, Cell(6, ground, 2), t));
    expectSchedule(unitRoster, world, unit,
                   {
                       {t, -1, {3, ground, 2}, t, t + 100, 4},
                       {t + 250, -1, {4, ground, 2}, t + 100, t + 200, 4},
                       {t + 500, -1, {5, ground, 2}, t + 200, t + 300, 4},
                       {t + 750, -1, {6, ground, 2}, t + 300, t + 400, 4},
                       {t + 1000, 0, {6, ground, 2}, t + 300, t + 400, 0},
                   });
}

// Game time turns negative after 2^31 ms of play; the schedule must not notice.
TEST(StepUnits, KeepsItsCadenceAcrossTheWrapOfGameTime) {
    OwnedRoster unitRoster;
    World& world = useSmallWalkWorld(unitRoster, 1);
    Unit& unit = unitRoster.slots[1];
    unit.position = Cell(4, ground, 4);
    const int32_t t = INT32_MAX - 150; // the second step ends past the wrap
    const int32_t wrapped = INT32_MIN + 49;
    ASSERT_TRUE(orderTo(world, unit, Cell(7, ground, 4), t));
    expectSchedule(unitRoster, world, unit,
                   {
                       {t, -1, {5, ground, 4}, t, t + 100, 3},
                       {t + 100, -1, {6, ground, 4}, t + 100, wrapped, 3},
                       {INT32_MAX, 0, {6, ground, 4}, t + 100, wrapped, 3},
                       {wrapped, -1, {7, ground, 4}, wrapped, wrapped + 100, 3},
                       {wrapped + 100, 0, {7, ground, 4}, wrapped, wrapped + 100, 0},
                   });
}

TEST(StepUnits, TwoUnitsStepInOneCall) {
    OwnedRoster unitRoster;
    World& world = useSmallWalkWorld(unitRoster, 2);
    unitRoster.slots[1].position = Cell(2, ground, 2);
    unitRoster.slots[2].position = Cell(2, ground, 8);
    ASSERT_TRUE(orderTo(world, unitRoster.slots[1], Cell(5, ground, 2), 100));
    ASSERT_TRUE(orderTo(world, unitRoster.slots[2], Cell(5, ground, 8), 100));
    EXPECT_EQ(stepUnits(unitRoster, world, ensureSightTree(), 100), -1);
    EXPECT_TRUE(unitRoster.slots[1].position == Cell(3, ground, 2));
    EXPECT_TRUE(unitRoster.slots[2].position == Cell(3, ground, 8));
    EXPECT_EQ(stepUnits(unitRoster, world, ensureSightTree(), 150), 0);
}

TEST(StepUnits, LeavesAnIdleUnitAlone) {
    OwnedRoster unitRoster;
    World& world = useSmallWalkWorld(unitRoster, 1);
    Unit& unit = unitRoster.slots[1];
    unit.position = Cell(4, ground, 4);
    unit.waypointIndex = 5;
    for (int i = 0; i < 8; ++i) unit.waypoints[i] = Cell(i, ground, 9);
    unit.stepEndMs = 100;
    std::vector<uint8_t> before((uint8_t*)&unit, (uint8_t*)&unit + sizeof unit);
    EXPECT_EQ(stepUnits(unitRoster, world, ensureSightTree(), 5000), 0);
    EXPECT_EQ(std::memcmp(before.data(), &unit, sizeof unit), 0);
    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u) << "no vision walk for an idle unit";
}

// ---------------------------------------------------------------------------------------------------
// The move order's contract
// ---------------------------------------------------------------------------------------------------

// A new order during a step keeps that step's end; one given to a unit with no route changes nothing.
TEST(AssignPath, KeepsTheStepInProgressAndIgnoresAPathOfOneEntry) {
    OwnedRoster unitRoster;
    World& world = useSmallWalkWorld(unitRoster, 1);
    Unit& unit = unitRoster.slots[1];
    unit.position = Cell(4, ground, 4);
    ASSERT_TRUE(orderTo(world, unit, Cell(8, ground, 4), 1000));
    ASSERT_EQ(stepUnits(unitRoster, world, ensureSightTree(), 1000), -1);
    ASSERT_TRUE(orderTo(world, unit, Cell(5, ground, 8), 1040));
    EXPECT_EQ(unit.stepEndMs, 1100);
    EXPECT_TRUE(unit.waypoints[0] == Cell(5, ground, 4));
    EXPECT_EQ(stepUnits(unitRoster, world, ensureSightTree(), 1099), 0);
    EXPECT_EQ(stepUnits(unitRoster, world, ensureSightTree(), 1100), -1);
    EXPECT_TRUE(unit.position == Cell(5, ground, 5)) << toText(unit.position);

    fillWorld(12, ground, 1, 12, ground + 1, 16, Stone); // a wall no unit gets past
    std::vector<uint8_t> before((uint8_t*)&unit, (uint8_t*)&unit + sizeof unit);
    EXPECT_FALSE(orderTo(world, unit, Cell(14, ground, 4), 1200));
    EXPECT_EQ(std::memcmp(before.data(), &unit, sizeof unit), 0);
}

// A path of about 2,080 moves: the unit keeps its first 1,023, writes nothing past its waypoints,
// walks them and stops at the last one, its vision balanced.
TEST(AssignPath, KeepsTheFirstMovesOfAPathLongerThanTheWaypoints) {
    SightTree& tree = ensureSightTree();
    World& world = useCorridorWorld();
    OwnedRoster unitRoster;
    useUnits(unitRoster, 1);
    Unit& unit = unitRoster.slots[1];
    unit.position = corridorStart();
    CellPath path{nullptr, -1};
    findPath(path, moveSearch(), world, unit, corridorEnd());
    ASSERT_GT(path.last, 2000);
    unit.previousPosition = Cell(-7, -7, -7);
    unit.stepStartMs = 77;
    ASSERT_TRUE(assignPath(unit, path, 1000));
    EXPECT_EQ(unit.pathLast, unitWaypointSlots - 1);
    EXPECT_TRUE(unit.waypoints[1023] == path.cells[1023]);
    EXPECT_TRUE(unit.previousPosition == Cell(-7, -7, -7)) << "written past the waypoints";
    EXPECT_EQ(unit.stepStartMs, 77);
    EXPECT_TRUE(unit.boxSize == Cell(1, 2, 1));
    EXPECT_EQ(unit.maxHealth, 100);

    visionAdd(world, tree, sightRoot, unitEyeCell(unit), unitSightRadius);
    int moves = 0;
    for (int32_t now = 1000; unit.pathLast > 0; now += 100)
        moves -= stepUnits(unitRoster, world, ensureSightTree(), now);
    EXPECT_EQ(moves, 1023);
    EXPECT_TRUE(unit.position == path.cells[1023]) << toText(unit.position);
    visionRemove(world, tree, sightRoot, unitEyeCell(unit), unitSightRadius);
    EXPECT_EQ(nonZeroCount(world.visitGrid), 0u);
    freePath(path);
}

// ---------------------------------------------------------------------------------------------------
// Vision on the default world
// ---------------------------------------------------------------------------------------------------

class StartingUnitsWalking : public testing::Test {
  protected:
    SightTree& tree = ensureSightTree();
    World& world = useDefaultWorld();

    void SetUp() override {
        floodReveal(world, Cell(512, 24, 512), 4096);
        floodToFog(world, Cell(512, 24, 512), 4096);
        setUpUnitMeshes(unitMeshes, unitRoster);
        setUpStartingUnits(unitRoster, world, tree);
    }
    OwnedRoster unitRoster;
    OwnedUnitMeshes unitMeshes;

    void removeAllVision() {
        for (int i = 1; i <= 2; ++i)
            visionRemove(world, tree, sightRoot, unitEyeCell(unitRoster.slots[i]), unitSightRadius);
    }
};

// The first step takes the vision away at (504, 19, 520), where set-up put it: afterwards removing the
// vision at both units' eye cells leaves no viewer anywhere.
TEST_F(StartingUnitsWalking, FirstStepRemovesTheVisionWhereSetUpAddedIt) {
    Unit& unit = unitRoster.slots[1];
    ASSERT_TRUE(unitEyeCell(unit) == Cell(504, 19, 520));
    ASSERT_TRUE(orderTo(world, unit, Cell(520, 24, 504), 0));
    ASSERT_EQ(stepUnits(unitRoster, world, ensureSightTree(), 0), -1);
    EXPECT_TRUE(unit.position == Cell(505, 18, 519));
    removeAllVision();
    expectVisionBalanced(world);
}

// Thousands of seeded orders and frames for both units. The 8-bit viewer counts wrap after 255, so
// only walks that stay balanced bring every one back to zero.
TEST_F(StartingUnitsWalking, RandomOrdersAndStepsKeepTheViewerCountsBalanced) {
    std::mt19937 random(20261222);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int32_t now = 0;
    int orders = 0, steps = 0;
    for (int i = 0; i < 3000; ++i) {
        if (pick(0, 9) == 0) {
            Unit& unit = unitRoster.slots[pick(1, 2)];
            int x = (int)unit.position.x + pick(-12, 12), z = (int)unit.position.z + pick(-12, 12);
            for (int y = world.height; y >= 1; --y)
                if (cellWalkable(world, x, y, z)) {
                    orders += orderTo(world, unit, Cell(x, y, z), now);
                    break;
                }
        }
        now += pick(0, 260);
        steps -= stepUnits(unitRoster, world, ensureSightTree(), now);
    }
    EXPECT_GT(orders, 150);
    EXPECT_GT(steps, 1000);
    removeAllVision();
    expectVisionBalanced(world);
}
