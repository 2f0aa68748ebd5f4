// Digging and placing: the times and yields of each material, the refusals, one unit per block, a
// cancel and an order that takes units off work.
#include "sim/work.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "sim/state_hash.h"
#include "tests/sim/match_fixture.h"
#include "tests/sim/world_change_fixture.h"

namespace {

constexpr int ground = 4; // the walkable layer: layers 1..3 are stone, 3 is the floor

SimCommand work(CommandKind kind, std::vector<int32_t> units, const Cell& block, int32_t side = 0) {
    return {0, side, kind, std::move(units), block};
}

// Ticks until the side has no marks left or `limit` ticks have run; the events of them all.
std::vector<SimEvent> tickUntilDone(SmallMatch& m, int limit = 400) {
    std::vector<SimEvent> all;
    for (int t = 0; t < limit && !m.sim.work.marks.empty(); ++t)
        for (const SimEvent& e : m.tick()) all.push_back(e);
    return all;
}

int count(const std::vector<SimEvent>& events, SimEventKind kind) {
    int n = 0;
    for (const SimEvent& e : events) n += e.kind == kind;
    return n;
}

} // namespace

// A unit standing next to the block: from the command's tick to the block's change takes the
// material's time, and the stock gains what the material gives.
TEST(Work, EachMaterialTakesItsTimeAndGivesItsYield) {
    struct Case {
        uint8_t code;
        int32_t ms;
        Stock gain;
    } cases[] = {{Earth, 1000, {1, 0, 0}}, {Grass, 1000, {1, 0, 0}}, {Leaves, 500, {0, 0, 0}},
                 {Trunk, 1500, {0, 0, 1}}, {Stone, 2500, {0, 1, 0}}};
    for (const Case& c : cases) {
        SmallMatch m(16, 16, 8, ground - 1);
        const Cell block(8, ground - 1, 8);
        blockAt(m.sim.world.worldGrid, block) = c.code;
        m.placeUnits({Cell(7, ground, 8)});
        m.tick({work(CommandKind::Dig, {1}, block)});
        const int32_t start = m.sim.timeMs;
        int32_t changedAt = -1;
        for (int t = 0; t < 100 && changedAt < 0; ++t)
            for (const SimEvent& e : m.tick())
                if (e.kind == SimEventKind::CellChanged) changedAt = m.sim.timeMs;
        EXPECT_EQ(changedAt - start, c.ms) << (int)c.code;
        EXPECT_EQ(blockAt(m.sim.world.worldGrid, block), Air) << (int)c.code;
        const Stock& s = m.sim.work.stock[0];
        EXPECT_EQ(s.earth, c.gain.earth) << (int)c.code;
        EXPECT_EQ(s.stone, c.gain.stone) << (int)c.code;
        EXPECT_EQ(s.wood, c.gain.wood) << (int)c.code;
    }
}

// Two units and three grass blocks in a row: each block is dug once, by one unit at a time, the stock
// gains three earth and the vision stays as a fresh walk gives it.
TEST(Work, UnitsShareTheMarksOneBlockEach) {
    SmallMatch m(32, 32, 10, ground - 1);
    fillWorld(m.sim.world, 1, ground - 1, 1, 32, ground - 1, 32, Grass);
    m.placeUnits({Cell(4, ground, 16), Cell(4, ground, 18)});
    const Cell blocks[3] = {{12, ground - 1, 16}, {13, ground - 1, 16}, {14, ground - 1, 16}};
    std::vector<SimCommand> commands;
    for (const Cell& b : blocks) commands.push_back(work(CommandKind::Dig, {1, 2}, b));
    std::vector<SimEvent> events = m.tick(commands);
    for (int t = 0; t < 400 && !m.sim.work.marks.empty(); ++t) {
        for (const SimEvent& e : m.tick()) events.push_back(e);
        int claimed[3] = {0, 0, 0};
        for (const WorkMark& k : m.sim.work.marks) claimed[k.worker] += k.worker != 0;
        ASSERT_LE(claimed[1], 1);
        ASSERT_LE(claimed[2], 1);
    }
    for (const Cell& b : blocks) EXPECT_EQ(blockAt(m.sim.world.worldGrid, b), Air) << toText(b);
    EXPECT_EQ(m.sim.work.stock[0].earth, 3);
    EXPECT_EQ(count(events, SimEventKind::CellChanged), 3);
    EXPECT_EQ(count(events, SimEventKind::CommandRefused) + count(events, SimEventKind::WorkFailed), 0);
    EXPECT_EQ(visionFault(m.sim), "");
}

// Placing takes a block from the stock, into air or water; with the stock empty it is refused.
TEST(Work, PlacingTakesFromTheStock) {
    SmallMatch m(16, 16, 8, ground - 1);
    const Cell pond(9, ground - 1, 8), air(9, ground, 6);
    blockAt(m.sim.world.worldGrid, pond) = Water;
    m.placeUnits({Cell(7, ground, 7)});
    m.sim.work.stock[0] = {1, 0, 2};
    m.tick({work(CommandKind::PlaceEarth, {1}, pond), work(CommandKind::PlaceWood, {1}, air)});
    tickUntilDone(m);
    EXPECT_EQ(blockAt(m.sim.world.worldGrid, pond), Earth);
    EXPECT_EQ(blockAt(m.sim.world.worldGrid, air), Trunk);
    EXPECT_EQ(m.sim.work.stock[0].earth, 0);
    EXPECT_EQ(m.sim.work.stock[0].wood, 1);
    const std::vector<SimEvent> events = m.tick({work(CommandKind::PlaceEarth, {1}, Cell(9, ground, 9))});
    ASSERT_EQ(count(events, SimEventKind::CommandRefused), 1);
    EXPECT_EQ(events[0].refusal, Refusal::NoStock);
    EXPECT_EQ(visionFault(m.sim), "");
}

// Each refused work command leaves the world, the marks and the stock as they were.
TEST(Work, RefusesWhatCannotBeWorked) {
    SmallMatch m(24, 24, 10, ground - 1);
    fillWorld(m.sim.world, 14, ground, 14, 20, ground + 4, 20, Stone); // a sealed room, hollow inside
    fillWorld(m.sim.world, 15, ground, 15, 19, ground + 2, 19, Air);
    blockAt(m.sim.world.worldGrid, 6, ground - 1, 6) = Water;
    m.placeUnits({Cell(4, ground, 4), Cell(8, ground, 4)});
    m.sim.work.stock[0] = {5, 5, 5};
    struct Case {
        const char* what;
        SimCommand command;
        Refusal refusal;
    } cases[] = {
        {"dig water", work(CommandKind::Dig, {1}, Cell(6, ground - 1, 6)), Refusal::NotDiggable},
        {"dig air", work(CommandKind::Dig, {1}, Cell(6, ground, 6)), Refusal::NotDiggable},
        {"dig the ring", work(CommandKind::Dig, {1}, Cell(6, 0, 6)), Refusal::BadTarget},
        {"place into stone", work(CommandKind::PlaceStone, {1}, Cell(6, ground - 1, 7)), Refusal::CellTaken},
        {"place into a unit's head", work(CommandKind::PlaceStone, {1}, Cell(8, ground + 1, 4)), Refusal::CellTaken},
        {"dig inside a sealed room", work(CommandKind::Dig, {1}, Cell(17, ground - 1, 17)), Refusal::Unreachable},
        {"cancel without a mark", work(CommandKind::CancelMark, {}, Cell(5, ground - 1, 5)), Refusal::NotMarked},
        {"dig with no units", work(CommandKind::Dig, {}, Cell(5, ground - 1, 5)), Refusal::NoUnits},
        {"dig with the other side's unit", work(CommandKind::Dig, {1}, Cell(5, ground - 1, 5), 1), Refusal::ForeignUnit},
    };
    for (const Case& c : cases) {
        const uint64_t world = checksum(m.sim.world.worldGrid);
        const std::vector<SimEvent> events = m.tick({c.command});
        ASSERT_EQ(count(events, SimEventKind::CommandRefused), 1) << c.what;
        EXPECT_EQ(events[0].refusal, c.refusal) << c.what;
        EXPECT_TRUE(m.sim.work.marks.empty()) << c.what;
        EXPECT_EQ(checksum(m.sim.world.worldGrid), world) << c.what;
        EXPECT_EQ(m.sim.work.stock[0].stone, 5) << c.what;
    }
}

// A cancel takes the mark back before the block changes; a move takes a unit off work, leaving its
// mark to be claimed again.
TEST(Work, CancelAndOrdersEndWork) {
    SmallMatch m(16, 16, 8, ground - 1);
    const Cell block(8, ground - 1, 8);
    m.placeUnits({Cell(7, ground, 8)});
    m.tick({work(CommandKind::Dig, {1}, block)});
    for (int t = 0; t < 5; ++t) m.tick();
    m.tick({work(CommandKind::CancelMark, {}, block)});
    for (int t = 0; t < 100; ++t) m.tick();
    EXPECT_EQ(blockAt(m.sim.world.worldGrid, block), Stone);
    EXPECT_TRUE(m.sim.work.marks.empty());
    m.tick({work(CommandKind::Dig, {1}, block)});
    m.tick();
    ASSERT_EQ(m.sim.work.marks.size(), 1u);
    EXPECT_EQ(m.sim.work.marks[0].worker, 1);
    m.tick({m.move(1, Cell(3, ground, 3))});
    for (int t = 0; t < 100; ++t) m.tick();
    EXPECT_EQ(blockAt(m.sim.world.worldGrid, block), Stone);
    ASSERT_EQ(m.sim.work.marks.size(), 1u);
    EXPECT_EQ(m.sim.work.marks[0].worker, 0);
    EXPECT_TRUE(m.sim.roster.slots[1].position == Cell(3, ground, 3));
}

// A mark, a claim and the stock each move the hash; the same work run twice gives the same hashes.
TEST(Work, WorkIsInTheHash) {
    std::vector<uint64_t> runs[2];
    for (auto& hashes : runs) {
        SmallMatch m(16, 16, 8, ground - 1);
        m.placeUnits({Cell(4, ground, 8), Cell(4, ground, 10)});
        hashes.push_back(stateHash(m.sim));
        m.tick({work(CommandKind::Dig, {1, 2}, Cell(10, ground - 1, 8)),
                work(CommandKind::Dig, {2}, Cell(10, ground - 1, 9))});
        for (int t = 0; t < 120; ++t) {
            m.tick();
            hashes.push_back(stateHash(m.sim));
        }
        EXPECT_EQ(m.sim.work.stock[0].stone, 2);
    }
    EXPECT_EQ(runs[0], runs[1]);
    SmallMatch a(16, 16, 8, ground - 1), b(16, 16, 8, ground - 1);
    b.sim.work.stock[1].wood = 1;
    EXPECT_NE(stateHash(a.sim), stateHash(b.sim));
}

// Random digs, places, cancels, moves and trainings of both sides on a generated world: after every
// tick the vision is a fresh walk's, every unit stands where it can, no two idle units share a cell,
// no unit is inside a block and no stock is negative.
TEST(Work, RandomWorkKeepsEveryUnitStandingAndTheVisionExact) {
    Simulation sim = {};
    setUpTestMatch(sim);
    setUpCamps(sim);
    std::mt19937 random(11);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const CommandKind kinds[] = {CommandKind::Dig, CommandKind::Dig, CommandKind::Dig, CommandKind::PlaceEarth,
                                 CommandKind::PlaceStone, CommandKind::PlaceWood, CommandKind::CancelMark,
                                 CommandKind::Move, CommandKind::Train};
    for (int32_t side = 0; side < sideCount; ++side) sim.work.stock[side] = {20, 30, 20};
    std::vector<bool> stood(1, true); // the fixture puts some units on water or leaves: those are let be
    for (int32_t i = 1; i <= sim.roster.last; ++i)
        stood.push_back(cellWalkable(sim.world, sim.roster.slots[i].position.x, sim.roster.slots[i].position.y,
                                     sim.roster.slots[i].position.z));
    for (int t = 0; t < 1500; ++t) {
        std::vector<SimCommand> commands;
        if (pick(0, 3) == 0) {
            const int32_t side = pick(0, 1), id = side * matchUnitsPerSide + pick(1, matchUnitsPerSide);
            const Unit& u = sim.roster.slots[id];
            const CommandKind kind = kinds[pick(0, 8)];
            const Cell near(u.position.x + pick(-6, 6), u.position.y + pick(-3, 1), u.position.z + pick(-6, 6));
            const bool unitless = kind == CommandKind::CancelMark || kind == CommandKind::Train;
            commands.push_back({sim.tick + 1, side, kind, unitless ? std::vector<int32_t>{} : std::vector<int32_t>{id},
                                kind == CommandKind::Move ? columnTopCell(sim.world, near.x, near.z) : near});
        }
        simTick(sim, commands);
        ASSERT_EQ(visionFault(sim), "") << "tick " << sim.tick;
        for (int32_t i = 1; i <= sim.roster.last; ++i) {
            const Unit& u = sim.roster.slots[i];
            ASSERT_TRUE((i < (int32_t)stood.size() && !stood[(size_t)i]) ||
                        cellWalkable(sim.world, u.position.x, u.position.y, u.position.z))
                << "unit " << i << " at " << toText(u.position) << ", tick " << sim.tick;
            for (int32_t k = 1; k < i; ++k)
                ASSERT_FALSE(u.pathLast == 0 && sim.roster.slots[k].pathLast == 0 &&
                             u.position == sim.roster.slots[k].position)
                    << "units " << k << " and " << i << " idle on one cell, tick " << sim.tick;
        }
        for (const Stock& s : sim.work.stock) ASSERT_TRUE(s.earth >= 0 && s.stone >= 0 && s.wood >= 0);
    }
    EXPECT_GT(sim.worldChanges.size(), 40u);
    EXPECT_GT(sim.roster.last, 2 * matchUnitsPerSide) << "some workers were trained";
    releaseTestMatch(sim);
}
