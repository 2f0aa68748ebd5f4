// Stop orders: a unit halts after its step, but never to rest on a cell another unit rests on or is
// going to rest on; it walks on along its path to the first cell no other unit has, so that every state
// the game reaches is one its save check accepts.
#include "sim/unit_orders.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "render/camera.h"
#include "saves/save_checks.h"
#include "sim/simulation.h"
#include "tests/sim/unit_world_fixture.h"
#include "world/view_range.h"

namespace {

constexpr int ground = 4; // the trench's floor
constexpr int row = 10;   // the trench's z

// A 64 x 64 x 10 world (as large as the view box, so that the save check takes it) whose only ground is
// a trench one cell wide along x at z = 10, so every walk along it passes through the cells between.
// Unit 1 rests at x = 10; units 2 and 3 stand at x = 4 and x = 3. Every unit sees from its eye.
struct TrenchMatch {
    TrenchMatch() {
        makeFlatWorld(sim.world, 64, 64, 10, ground + 1);
        fillWorld(sim.world, 1, ground, row, 64, ground + 1, row, Air);
        sim.sightTree = ensureSightTree();
        useUnits(sim.roster, 3);
        const int xs[4] = {0, 10, 4, 3};
        for (int i = 1; i <= 3; ++i) {
            sim.roster.slots[i].position = Cell(xs[i], ground, row);
            visionAdd(sim.world, sim.sightTree, sightRoot, unitEyeCell(sim.roster.slots[i]), unitSightRadius);
        }
        startSimulationAt(sim, 0);
    }
    TrenchMatch(const TrenchMatch&) = delete;
    TrenchMatch& operator=(const TrenchMatch&) = delete;
    ~TrenchMatch() {
        resizeRoster(sim.roster, -1);
        releasePathTables(sim.pathSearch);
        freeWorld(sim.world);
    }

    SimCommand command(CommandKind kind, std::vector<int32_t> units, int x = 0) {
        return {sim.tick + 1, 0, kind, std::move(units), Cell(x, ground, row)};
    }
    Unit& unit(int i) { return sim.roster.slots[i]; }

    // The state as F5 would save it, with the start camera and the view box in the world's top corner.
    SavedState savedState() {
        SavedState s;
        s.world = WorldIdentity{sim.world.sizeX, sim.world.sizeZ, sim.world.height, 14, 17, 25, 0};
        initCamera(s.camera);
        setCameraStartPose(s.camera);
        s.viewOrigin = viewOriginRange(sim.world.sizeX, sim.world.height, sim.world.sizeZ).high;
        s.viewMin = viewBoxMinFor(s.viewOrigin);
        for (int32_t i = 1; i <= sim.roster.last; ++i) s.units.push_back(sim.roster.slots[i]);
        return s;
    }

    Simulation sim = {};
};

// Where each idle unit rests, as text, for a message; "" when no two share a cell.
std::string sharedRestingCell(const UnitRoster& roster) {
    for (int32_t i = 1; i <= roster.last; ++i)
        for (int32_t j = i + 1; j <= roster.last; ++j)
            if (roster.slots[i].pathLast == 0 && roster.slots[j].pathLast == 0 &&
                roster.slots[i].position == roster.slots[j].position)
                return "units " + std::to_string(i) + " and " + std::to_string(j) + " rest on " +
                       toText(roster.slots[i].position);
    return "";
}

} // namespace

// Unit 2 walks east along the trench through unit 1's cell (x = 10) to x = 20 and is stopped there. With
// unit 3 sent to the cell after it, unit 2 must pass that one too; stopped before its first step (on
// the cell unit 3 is sent to), it walks on off it. Every walk runs out, then the save check takes the
// state and no two idle units share a cell.
TEST(StopUnits, AUnitStoppedOnAnothersCellWalksOnToTheFirstFreeOne) {
    struct Case {
        const char* what;
        int stopAtX; // unit 2 is stopped when its step into this cell begins; 0: before its first step
        int unit3To; // where unit 3 is sent first (the same tick as unit 2), 0 for nowhere
        int restsAt; // unit 2's x once every walk has run out
    } cases[] = {
        {"stopped on a free cell", 7, 0, 7},
        {"stopped on an idle unit's cell", 10, 0, 11},
        {"the next cell is where another walks to", 10, 11, 12},
        {"stopped before leaving the cell another is sent to", 0, 4, 5},
    };
    for (const Case& c : cases) {
        TrenchMatch m;
        std::vector<SimCommand> first = {m.command(CommandKind::Move, {2}, 20)};
        if (c.unit3To) first.push_back(m.command(CommandKind::Move, {3}, c.unit3To));
        if (c.stopAtX == 0) first.push_back(m.command(CommandKind::Stop, {2}));
        simTick(m.sim, first);
        if (c.stopAtX) {
            ASSERT_EQ(m.unit(2).waypoints[m.unit(2).pathLast] == Cell(20, ground, row), -1)
                << c.what << ": unit 2 walks along the trench";
        }
        for (int t = 0; t < 400 && c.stopAtX && m.unit(2).position.x != c.stopAtX; ++t) simTick(m.sim, {});
        if (c.stopAtX) {
            ASSERT_EQ(m.unit(2).position.x, c.stopAtX) << c.what;
            simTick(m.sim, {m.command(CommandKind::Stop, {2})});
        }
        for (int t = 0; t < 400; ++t) simTick(m.sim, {});
        for (int i = 1; i <= 3; ++i) ASSERT_EQ(m.unit(i).pathLast, 0) << c.what << ": unit " << i << " idle";
        EXPECT_EQ(m.unit(2).position == Cell(c.restsAt, ground, row), -1)
            << c.what << ": unit 2 rests on " << toText(m.unit(2).position);
        EXPECT_EQ(sharedRestingCell(m.sim.roster), "") << c.what;
        std::string message;
        EXPECT_TRUE(
            checkSavedState(m.savedState(), m.sim.world, nullptr, m.sim.world.visitGrid.cells, message))
            << c.what << ": " << message;
    }
}
