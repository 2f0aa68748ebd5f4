// The tick: commands refused or carried out and the events they give, the steps it reports, and a walk
// that comes out the same whatever the frames that drive the ticks.
#include "sim/simulation.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "tests/sim/unit_world_fixture.h"

namespace {

constexpr int ground = 4; // the walkable layer of the flat world

// A match on a 32 x 32 x 10 flat world with units 1 and 2 of side 0 and unit 3 of side 1, idle at
// (5, 4, 5), (5, 4, 9) and (20, 4, 20); freed with the record.
struct TestMatch {
    TestMatch() {
        makeFlatWorld(sim.world, 32, 32, 10, ground - 1);
        sim.sightTree = ensureSightTree();
        useUnits(sim.roster, 3);
        const Cell cells[4] = {{}, {5, ground, 5}, {5, ground, 9}, {20, ground, 20}};
        for (int i = 1; i <= 3; ++i) sim.roster.slots[i].position = cells[i];
        sim.roster.slots[3].side = 1;
    }
    TestMatch(const TestMatch&) = delete;
    TestMatch& operator=(const TestMatch&) = delete;
    ~TestMatch() {
        resizeRoster(sim.roster, -1);
        releasePathTables(sim.pathSearch);
        freeWorld(sim.world);
    }
    SimCommand move(std::vector<int32_t> units, const Cell& target, int32_t side = 0) {
        return {sim.tick + 1, side, CommandKind::Move, std::move(units), target};
    }

    Simulation sim = {};
};

class SimulationTest : public testing::Test {
  protected:
    TestMatch match;
    Simulation& sim = match.sim;
    SimCommand move(std::vector<int32_t> units, const Cell& target, int32_t side = 0) {
        return match.move(std::move(units), target, side);
    }
};

} // namespace

// Each refusal leaves every unit as it was and is reported with its reason and index; the valid command
// after them in the same tick is still carried out.
TEST_F(SimulationTest, RefusesWhatASideMayNotCommandAndCarriesOutTheRest) {
    const Cell target(10, ground, 5);
    struct Case {
        const char* what;
        SimCommand command;
        Refusal refusal;
    } cases[] = {
        {"stamped for a later tick", {sim.tick + 2, 0, CommandKind::Move, {1}, target}, Refusal::WrongTick},
        {"stamped for this one", {sim.tick, 0, CommandKind::Move, {1}, target}, Refusal::WrongTick},
        {"no such side", {sim.tick + 1, 2, CommandKind::Move, {1}, target}, Refusal::UnknownSide},
        {"a negative side", {sim.tick + 1, -1, CommandKind::Move, {1}, target}, Refusal::UnknownSide},
        {"no such kind", {sim.tick + 1, 0, (CommandKind)99, {1}, target}, Refusal::UnknownKind},
        {"no units", {sim.tick + 1, 0, CommandKind::Stop, {}, target}, Refusal::NoUnits},
        {"slot 0", {sim.tick + 1, 0, CommandKind::Move, {0}, target}, Refusal::UnknownUnit},
        {"beyond the roster", {sim.tick + 1, 0, CommandKind::Move, {1, 4}, target}, Refusal::UnknownUnit},
        {"a unit twice", {sim.tick + 1, 0, CommandKind::Move, {1, 2, 1}, target}, Refusal::UnknownUnit},
        {"the other side's unit", {sim.tick + 1, 0, CommandKind::Move, {1, 3}, target}, Refusal::ForeignUnit},
        {"side 1 moving side 0", {sim.tick + 1, 1, CommandKind::Stop, {2}, target}, Refusal::ForeignUnit},
        {"a target beyond the ring",
         {sim.tick + 1, 0, CommandKind::Move, {1}, Cell(-1, ground, 5)},
         Refusal::BadTarget},
        {"a target above the ring",
         {sim.tick + 1, 0, CommandKind::Patrol, {1}, Cell(5, 12, 5)},
         Refusal::BadTarget},
        {"a target far out",
         {sim.tick + 1, 0, CommandKind::Move, {1}, Cell(INT32_MIN, ground, 5)},
         Refusal::BadTarget},
    };
    std::vector<SimCommand> commands;
    for (const Case& c : cases) commands.push_back(c.command);
    commands.push_back(move({3}, Cell(20, ground, 25), 1));
    std::vector<Unit> before(sim.roster.slots + 1, sim.roster.slots + 3);
    const std::vector<SimEvent> events = simTick(sim, commands);
    const size_t n = sizeof cases / sizeof cases[0];
    ASSERT_GE(events.size(), n + 1);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(events[i].kind, SimEventKind::CommandRefused) << cases[i].what;
        EXPECT_EQ(events[i].refusal, cases[i].refusal) << cases[i].what;
        EXPECT_EQ(events[i].command, (int32_t)i) << cases[i].what;
    }
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(std::memcmp(&sim.roster.slots[i], &before[i - 1], sizeof(Unit)), 0) << "unit " << i;
    EXPECT_EQ(events[n].kind, SimEventKind::OrderTaken);
    EXPECT_EQ(events[n].unit, 3);
    EXPECT_EQ(events[n].side, 1);
    EXPECT_GT(sim.roster.slots[3].pathLast, 0) << "side 1 may command its own unit";
}

// Two units sent to one cell: one event each, in the order's order, with where each walk ends; the
// first steps follow in the same tick.
TEST_F(SimulationTest, AnOrderReportsWhereEachUnitGoesAndItsSteps) {
    const std::vector<SimEvent> events = simTick(sim, {move({2, 1}, Cell(12, ground, 7))});
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, SimEventKind::OrderTaken);
    EXPECT_EQ(events[0].unit, 2);
    EXPECT_TRUE(events[0].cell == Cell(12, ground, 7)) << toText(events[0].cell);
    EXPECT_EQ(events[0].substituted, 0);
    EXPECT_EQ(events[1].unit, 1);
    EXPECT_FALSE(events[1].cell == Cell(12, ground, 7)) << "a cell of its own beside the target";
    EXPECT_EQ(events[1].substituted, 0) << "the order as a whole reached its target";
    for (int k : {2, 3}) {
        EXPECT_EQ(events[k].kind, SimEventKind::UnitStepped);
        EXPECT_EQ(events[k].unit, k - 1) << "steps in id order";
        EXPECT_TRUE(events[k].cell == sim.roster.slots[k - 1].position);
    }
    EXPECT_EQ(sim.tick, 1);
    EXPECT_EQ(sim.timeMs, tickMs);

    // Into the stone under the ground: no unit can stand there, each goes to the nearest free cell.
    const std::vector<SimEvent> sunk = simTick(sim, {move({1}, Cell(8, ground - 1, 8))});
    ASSERT_FALSE(sunk.empty());
    EXPECT_EQ(sunk[0].kind, SimEventKind::OrderTaken);
    EXPECT_EQ(sunk[0].substituted, -1);

    // On the border ring, as a click on the world's edge gives: the nearest cell inside.
    const std::vector<SimEvent> edge = simTick(sim, {move({2}, Cell(0, ground, 9))});
    ASSERT_FALSE(edge.empty());
    EXPECT_EQ(edge[0].kind, SimEventKind::OrderTaken);
    EXPECT_TRUE(edge[0].cell == Cell(1, ground, 9)) << toText(edge[0].cell);
    EXPECT_EQ(edge[0].substituted, -1);
}

// The walk of the frame-rate probe: one cell a tenth of a second from x = 5 along a flat row. Ticks
// driven by frames of any length reach the same cells at the same game time (the game once put the
// unit at x = 8, 10, 12 after 500, 1000, 1500 ms with 250 ms frames, and at 10, 15, 20 with 16 ms ones).
TEST_F(SimulationTest, AWalkReachesTheSameCellsAtAnyFrameLength) {
    for (int32_t frameMs : {16, 100, 250, 7, 333}) {
        TestMatch fresh;
        Simulation& s = fresh.sim;
        std::vector<SimCommand> queued = {{1, 0, CommandKind::Move, {1}, Cell(28, ground, 5)}};
        std::vector<int32_t> xAtTick(61, -1);
        for (int32_t nowMs = 0; nowMs <= 3400; nowMs += frameMs)
            while (simTickDue(s, nowMs)) {
                simTick(s, queued);
                queued.clear();
                if (s.tick < (int32_t)xAtTick.size()) xAtTick[(size_t)s.tick] = s.roster.slots[1].position.x;
            }
        EXPECT_EQ(xAtTick[10], 10) << frameMs << " ms frames, at 500 ms";
        EXPECT_EQ(xAtTick[20], 15) << frameMs << " ms frames, at 1000 ms";
        EXPECT_EQ(xAtTick[30], 20) << frameMs << " ms frames, at 1500 ms";
        EXPECT_EQ(xAtTick[60], 28) << frameMs << " ms frames: arrived";
    }
}
