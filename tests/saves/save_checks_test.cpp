// tests/saves/save_checks_test.cpp — the one check of a saved state: every view the game allows and
// units as the game moves them pass; a broken camera, a view box out of reach, units in rock, in the
// air, on one cell, of no side, on paths that jump or patrols to where nothing stands, viewer counts
// that miss a unit's sight, a tick that does not fit the game time, and queued commands the simulation
// would refuse are refused, each with its reason.
#include "saves/save_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fuzz/save_fuzz_world.h"
#include "sim/unit.h"
#include "sim/vision.h"
#include "world/view_range.h"

namespace {

// The save fuzzer's world (66 x 24 x 66, a little larger than the view box: stone up to layer 3, a
// stone block at (20, 4, 20), a step at (12, 4, 10)) with a water cell at (40, 4, 40), and its seed
// game: unit 1 walking east up the step, unit 2 standing, the view box at its lowest. Both units see
// through the game's own vision walk, so the known world and the viewer counts are what play leaves.
class SavedStateCheck : public testing::Test {
  public: // the spoilers of the refusal table reach in
    World world{};
    SavedState state;
    std::vector<uint8_t> known, visits;

    static SightTree& sightTree() {
        static SightTree tree = [] {
            SightTree t;
            buildSightTree(t);
            return t;
        }();
        return tree;
    }

    void SetUp() override {
        freeWorld(world);
        makeFuzzWorld(world);
        ASSERT_NE(world.visitGrid.cells, nullptr);
        blockAt(world.worldGrid, 40, 4, 40) = Water;
        state = fuzzSeedGame(world, true).state;
        cameraTurn(state.camera, Vector3(0, 1, 0), 0.7f);
        for (const Unit& u : state.units) visionAdd(world, sightTree(), sightRoot, unitEyeCell(u), unitSightRadius);
        known.resize(world.knownGrid.byteCount);
        readKnownColumns(world, 0, world.sizeX + 1, 0, world.sizeZ + 1, known.data());
        visits.assign(world.visitGrid.cells, world.visitGrid.cells + world.visitGrid.byteCount);
    }
    void TearDown() override { freeWorld(world); }

    // The check as the loader runs it (the grids as a file holds them) and as the writer does (the
    // running world's own known grid); both must agree.
    bool check(std::string& message) {
        std::string asWritten;
        const bool loaded = checkSavedState(state, world, known.data(), visits.data(), message);
        const bool written = checkSavedState(state, world, nullptr, visits.data(), asWritten);
        EXPECT_EQ(loaded, written) << message << " / " << asWritten;
        return loaded;
    }

    size_t at(const Cell& cell) const { return (size_t)cellOffset(world.worldGrid, cell.x, cell.y, cell.z); }
};

} // namespace

// Every corner of the view origin's range, the lowest view among them, and units as play leaves them
// (walkers passing through a standing unit's cell, a turned camera) pass.
TEST_F(SavedStateCheck, AcceptsEveryViewTheGameAllowsAndUnitsAsTheyWalk) {
    std::string message;
    ASSERT_TRUE(check(message)) << message;
    EXPECT_EQ(state.viewOrigin.y, -19) << "the seed's view is the lowest";
    const ViewOriginRange range = viewOriginRange(66, 24, 66);
    EXPECT_EQ(range.low == Vector3(1, -19, 1), -1);
    EXPECT_EQ(range.high == Vector3(3, 4, 3), -1);
    for (float x : {range.low.x, range.high.x})
        for (float y : {range.low.y, -0.5f, 0.0f, range.high.y})
            for (float z : {range.low.z, 2.75f}) {
                state.viewOrigin = Vector3(x, y, z);
                state.viewMin = viewBoxMinFor(state.viewOrigin);
                EXPECT_TRUE(check(message)) << toText(state.viewOrigin) << ": " << message;
            }
    // A corner the frame had not moved yet (a wheel notch and F5 in one frame's events).
    state.viewOrigin = Vector3(1, -19, 1);
    state.viewMin = Vector3(3, 4, 2);
    EXPECT_TRUE(check(message)) << message;
    // A second walker on the standing unit's cell: units walk through each other.
    Unit passing = state.units[0];
    passing.waypoints[0] = Cell(29, 4, 30);
    passing.waypoints[1] = Cell(30, 4, 30);
    passing.waypoints[2] = Cell(31, 4, 31);
    passing.pathLast = 2;
    passing.previousPosition = passing.waypoints[0];
    passing.position = passing.waypoints[1];
    state.units.push_back(passing);
    visionAdd(world, sightTree(), sightRoot, unitEyeCell(passing), unitSightRadius);
    readKnownColumns(world, 0, world.sizeX + 1, 0, world.sizeZ + 1, known.data());
    visits.assign(world.visitGrid.cells, world.visitGrid.cells + world.visitGrid.byteCount);
    EXPECT_TRUE(check(message)) << message;
    // Patrol ends are kept when a patrol ends, and may then lie anywhere a unit stood, or at zero; a
    // stop stamped for the tick a move is is carried out after it; a move to the border ring goes to
    // the nearest cell inside.
    state.units[0].patrolling = 0;
    state.units[0].patrolEnds[1] = Cell(20, 4, 20);
    state.units[1].patrolEnds[0] = Cell(0, 0, 0);
    state.commands[1].tick = state.commands[0].tick;
    state.commands[0].target = Cell(67, 4, 30);
    EXPECT_TRUE(check(message)) << message;
    // A camera turned round and round drifts by float rounding, which is no fault.
    for (int i = 0; i < 20000; i++) cameraTurn(state.camera, Vector3(0, 1, 0), 0.013f);
    EXPECT_TRUE(check(message)) << message;
}

TEST_F(SavedStateCheck, RefusesWhatTheGameCannotReachWithItsReason) {
    struct Case {
        const char* what;
        void (*spoil)(SavedStateCheck&);
        const char* reason;
    } cases[] = {
        {"zero camera vectors",
         [](SavedStateCheck& t) { t.state.camera.forward = t.state.camera.up = Vector3(); },
         "camera is damaged"},
        {"a camera not a number", [](SavedStateCheck& t) { t.state.camera.right.x = std::nanf(""); },
         "camera is damaged"},
        {"a camera with forward along up",
         [](SavedStateCheck& t) { t.state.camera.up = t.state.camera.forward; }, "camera is damaged"},
        {"a mirrored camera", [](SavedStateCheck& t) { t.state.camera.right = t.state.camera.right * -1; },
         "camera is damaged"},
        {"an eye at 3e38", [](SavedStateCheck& t) { t.state.camera.eye.y = 3e38f; },
         "camera lies far outside"},
        {"a view below the lowest", [](SavedStateCheck& t) { t.state.viewOrigin.y = -19.25f; }, "view box"},
        {"a view past the far side", [](SavedStateCheck& t) { t.state.viewOrigin.x = 3.5f; }, "view box"},
        {"a view box below the world", [](SavedStateCheck& t) { t.state.viewMin.y = 0; }, "view box"},
        {"a view box past the far side", [](SavedStateCheck& t) { t.state.viewMin.z = 4; }, "view box"},
        {"a view origin not a number", [](SavedStateCheck& t) { t.state.viewOrigin.z = std::nanf(""); },
         "view box"},
        {"a unit inside stone", [](SavedStateCheck& t) { t.state.units[1].position = Cell(20, 4, 20); },
         "unit 2 in the save stands inside solid ground"},
        {"a unit inside the ground", [](SavedStateCheck& t) { t.state.units[1].position = Cell(30, 2, 30); },
         "unit 2 in the save stands inside solid ground"},
        {"a unit in the air", [](SavedStateCheck& t) { t.state.units[1].position = Cell(30, 9, 30); },
         "unit 2 in the save stands where nothing can stand"},
        {"a unit in water", [](SavedStateCheck& t) { t.state.units[1].position = Cell(40, 4, 40); },
         "stands where nothing can stand"},
        {"two idle units in one cell", [](SavedStateCheck& t) { t.state.units.push_back(t.state.units[1]); },
         "unit 3 in the save stands in the cell of unit 2"},
        {"a path that jumps across the world",
         [](SavedStateCheck& t) { t.state.units[0].waypoints[2] = Cell(60, 4, 60); },
         "unit 1 in the save's path jumps between cells that are not neighbours"},
        {"a path that stays in its cell",
         [](SavedStateCheck& t) { t.state.units[0].waypoints[2] = t.state.units[0].waypoints[1]; },
         "not neighbours"},
        {"a path through rock", [](SavedStateCheck& t) { t.state.units[0].waypoints[2] = Cell(12, 3, 10); },
         "path leads through cells nothing can stand in"},
        {"a walker off its path", [](SavedStateCheck& t) { t.state.units[0].waypointIndex = 2; },
         "is not where its path says"},
        {"a last step that jumps",
         [](SavedStateCheck& t) { t.state.units[0].previousPosition = Cell(50, 4, 50); }, "last step jumps"},
        {"no viewer where a unit stands",
         [](SavedStateCheck& t) { t.visits[t.at(t.state.units[1].position)] = 0; },
         "viewer counts miss what unit 2 in the save sees"},
        {"no viewer at a unit's eye",
         [](SavedStateCheck& t) { t.visits[t.at(unitEyeCell(t.state.units[0]))] = 0; },
         "viewer counts miss what unit 1"},
        {"a unit's eye unseen",
         [](SavedStateCheck& t) {
             const Cell eye = unitEyeCell(t.state.units[1]);
             t.known[t.at(eye)] = Fog;
             setKnown(t.world, eye.x, eye.y, eye.z, Fog);
         },
         "viewer counts miss what unit 2"},
        {"a unit of no side", [](SavedStateCheck& t) { t.state.units[1].side = 2; },
         "unit 2 in the save belongs to no side"},
        {"a patrol to a cell in rock",
         [](SavedStateCheck& t) { t.state.units[0].patrolEnds[1] = Cell(20, 4, 20); },
         "unit 1 in the save patrols to a cell nothing can stand in"},
        {"a patrol from a cell in the air",
         [](SavedStateCheck& t) { t.state.units[0].patrolEnds[0] = Cell(10, 6, 10); }, "patrols to a cell"},
        {"a tick after the save's time",
         [](SavedStateCheck& t) { t.state.tickTimeMs = t.state.gameTimeMs + 1; },
         "tick does not fit its game time"},
        {"a tick a minute and more before it",
         [](SavedStateCheck& t) { t.state.tickTimeMs = t.state.gameTimeMs - maxSavedTickLagMs - 1; },
         "tick does not fit"},
        {"a negative tick count", [](SavedStateCheck& t) { t.state.tick = -1; }, "tick does not fit"},
        {"a command for a tick already run",
         [](SavedStateCheck& t) { t.state.commands[1].tick = t.state.tick; },
         "queued command 2 in the save is for a tick already run"},
        {"a command for the other side's unit", [](SavedStateCheck& t) { t.state.commands[0].units = {2}; },
         "queued command 1 in the save names a unit of another side"},
        {"a command for a unit not saved", [](SavedStateCheck& t) { t.state.commands[0].units = {3}; },
         "names a unit that is not in the save"},
        {"a command naming its unit twice",
         [](SavedStateCheck& t) {
             t.state.commands[0].units = {1, 1};
         },
         "or one twice"},
        {"a command for no unit", [](SavedStateCheck& t) { t.state.commands[1].units.clear(); },
         "names no unit"},
        {"a command of no side", [](SavedStateCheck& t) { t.state.commands[1].side = -1; },
         "given by no side"},
        {"a command of no kind", [](SavedStateCheck& t) { t.state.commands[1].kind = (CommandKind)99; },
         "of no kind the game knows"},
        {"a move off the world", [](SavedStateCheck& t) { t.state.commands[0].target = Cell(68, 4, 4); },
         "queued command 1 in the save is sent outside the world"},
        {"a body of 17 cells", [](SavedStateCheck& t) { t.state.units[1].boxSize.y = 17; },
         "body is damaged"},
        {"a world smaller than the view box", [](SavedStateCheck& t) { t.state.world.sizeX = 63; },
         "smaller than the view box"},
        {"another world's sizes", [](SavedStateCheck& t) { t.state.world.height = 25; }, "another world"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.spoil(*this);
        std::string message;
        EXPECT_FALSE(check(message)) << c.what;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << c.what;
        TearDown();
    }
}

// A loaded camera within the tolerance is made exact; one the game's turns drifted is kept to the bit.
TEST_F(SavedStateCheck, NormalisingMakesTheFrameExactAndLeavesAGoodOneAlone) {
    const Camera good = state.camera;
    const Camera same = normalisedCamera(good);
    EXPECT_EQ(std::memcmp(&same, &good, sizeof good), 0);
    Camera skewed = good;
    skewed.forward = skewed.forward * 1.008f;
    skewed.up = skewed.up + skewed.forward * 0.006f;
    std::string message;
    state.camera = skewed;
    ASSERT_TRUE(checkSavedView(state, message)) << message;
    const Camera n = normalisedCamera(skewed);
    EXPECT_NEAR(length(n.forward), 1, 1e-6);
    EXPECT_NEAR(length(n.up), 1, 1e-6);
    EXPECT_NEAR(dot(n.forward, n.up), 0, 1e-6);
    EXPECT_NEAR(length(n.right - cross(n.forward, n.up)), 0, 1e-6);
    EXPECT_NEAR(length(n.forward - good.forward), 0, 1e-5) << "the direction is kept";
    EXPECT_EQ(n.eye == good.eye, -1);
}

// Work and camp commands queued in a frame that saves before its tick pass the check, whatever the
// stock or the camps: what hangs on them is the tick's to refuse, not the save's.
TEST_F(SavedStateCheck, AcceptsQueuedWorkAndCampCommands) {
    std::string message;
    const int32_t next = state.tick + 1;
    state.commands = {{next, 0, CommandKind::Dig, {1}, Cell(20, 4, 20)},
                      {next, 0, CommandKind::PlaceStone, {1}, Cell(25, 4, 25)},
                      {next, 0, CommandKind::CancelMark, {}, Cell(20, 4, 20)},
                      {next, 0, CommandKind::Train, {}, Cell{}},
                      {next, 0, CommandKind::Rally, {}, Cell(30, 4, 30)}};
    for (SimCommand& c : state.commands) c.side = state.units[0].side;
    EXPECT_TRUE(check(message)) << message;
    state.commands[4].target = Cell(70, 4, 30);
    EXPECT_FALSE(check(message));
    EXPECT_NE(message.find("outside the world"), std::string::npos) << message;
}

// A cell the walker has left behind may since have been dug out from under: the walk still to come is
// what must stand, so such a save passes, and one whose next cell lost its floor does not.
TEST_F(SavedStateCheck, AcceptsAWalkWhoseWalkedCellsHaveChanged) {
    std::string message;
    const Unit& walker = state.units[0];
    ASSERT_GT(walker.pathLast, walker.waypointIndex);
    const Cell behind = walker.waypoints[0], ahead = walker.waypoints[walker.waypointIndex + 1];
    blockAt(world.worldGrid, behind - Cell(0, 1, 0)) = Air;
    state.units[0].patrolling = 0; // as the change ends a patrol from there
    EXPECT_TRUE(check(message)) << message;
    blockAt(world.worldGrid, ahead - Cell(0, 1, 0)) = Air;
    EXPECT_FALSE(check(message));
    EXPECT_NE(message.find("path leads through cells nothing can stand in"), std::string::npos) << message;
}
