// Camps: put down beside their side's units, in the way of paths, training workers that appear with
// the next id and their vision and walk to the rally point, and the refusals of the train command.
#include "sim/camp.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

#include "sim/state_hash.h"
#include "tests/sim/world_change_fixture.h"

namespace {

constexpr int ground = 4;

SimCommand campCommand(CommandKind kind, const Cell& target = Cell{}, int32_t side = 0) {
    return {0, side, kind, {}, target};
}

bool besideCamp(const Camp& camp, const Cell& c) {
    const Cell d = c - camp.corner;
    return d.x >= -1 && d.x <= campSpan && d.z >= -1 && d.z <= campSpan && !inCamp(camp, c + Cell(0, 0, 0)) &&
           (d.x < 0 || d.z < 0 || d.x >= campSpan || d.z >= campSpan);
}

} // namespace

// The camp stands on level ground near the side's first unit, its eight cells solid in the true world,
// and a walk across it goes round.
TEST(Camp, StandsBesideItsUnitsAndPathsGoRoundIt) {
    SmallMatch m(32, 32, 10, ground - 1);
    m.placeUnits({Cell(8, ground, 16)});
    setUpCamps(m.sim);
    const Camp& camp = m.sim.camps[0];
    ASSERT_TRUE(camp.present);
    EXPECT_FALSE(m.sim.camps[1].present) << "a side without units gets no camp";
    const Cell d = camp.corner - Cell(8, ground, 16);
    EXPECT_LE(std::max(std::abs(d.x), std::abs(d.z)), 8);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(blockAt(m.sim.world.worldGrid, camp.corner + Cell(k & 1, k >> 1 & 1, k >> 2)), campCode);
    EXPECT_EQ(visionFault(m.sim), "");
    const Cell through = camp.corner + Cell(-3, 0, 0), across = camp.corner + Cell(4, 0, 1);
    m.sim.roster.slots[1].position = through;
    CellPath path = {nullptr, -1};
    findPath(path, m.sim.pathSearch, m.sim.world, m.sim.roster.slots[1], across);
    ASSERT_GT(path.last, 0);
    for (int32_t i = 0; i <= path.last; ++i) EXPECT_FALSE(inCamp(camp, path.cells[i])) << toText(path.cells[i]);
    freePath(path);
}

// Three workers queued: each 10 s after the one before, with the next id, its vision and a walk to the
// rally point; the stock pays for each when it is queued.
TEST(Camp, TrainsQueuedWorkersOneEveryTenSeconds) {
    SmallMatch m(32, 32, 10, ground - 1);
    m.placeUnits({Cell(8, ground, 16)});
    setUpCamps(m.sim);
    m.sim.work.stock[0] = {0, 3 * trainStone, 3 * trainWood};
    const Cell rally(20, ground, 20);
    m.tick({campCommand(CommandKind::Rally, rally), campCommand(CommandKind::Train), campCommand(CommandKind::Train),
            campCommand(CommandKind::Train)});
    EXPECT_EQ(m.sim.work.stock[0].stone, 0);
    EXPECT_EQ(m.sim.work.stock[0].wood, 0);
    EXPECT_EQ(m.sim.camps[0].queued, 3);
    const int32_t start = m.sim.timeMs;
    std::vector<int32_t> trainedAt;
    for (int t = 0; t < 800; ++t)
        for (const SimEvent& e : m.tick())
            if (e.kind == SimEventKind::UnitTrained) {
                trainedAt.push_back(m.sim.timeMs - start);
                EXPECT_EQ(e.unit, (int32_t)trainedAt.size() + 1);
                EXPECT_TRUE(besideCamp(m.sim.camps[0], e.cell)) << toText(e.cell);
                EXPECT_EQ(m.sim.roster.slots[e.unit].side, 0);
                EXPECT_EQ(visionFault(m.sim), "") << "after unit " << e.unit;
            }
    EXPECT_EQ(trainedAt, (std::vector<int32_t>{trainMs, 2 * trainMs, 3 * trainMs}));
    ASSERT_EQ(m.sim.roster.last, 4);
    const Cell d = m.sim.roster.slots[2].position - rally;
    EXPECT_LE(std::max(std::abs(d.x), std::abs(d.z)), 2) << "the first worker went to the rally point";
    EXPECT_EQ(m.sim.camps[0].queued, 0);
}

// A train without a camp, with too little in the stock, with the queue full or at the unit cap is
// refused; nothing is paid.
TEST(Camp, RefusesTrainingWhatCannotBeTrained) {
    SmallMatch m(40, 40, 10, ground - 1);
    m.placeUnits({Cell(8, ground, 16)});
    EXPECT_EQ(m.tick({campCommand(CommandKind::Train)})[0].refusal, Refusal::NoCamp);
    setUpCamps(m.sim);
    m.sim.work.stock[0] = {0, trainStone - 1, trainWood};
    EXPECT_EQ(m.tick({campCommand(CommandKind::Train)})[0].refusal, Refusal::NoStock);
    m.sim.work.stock[0] = {0, 100, 100};
    std::vector<SimCommand> six(maxTrainQueue + 1, campCommand(CommandKind::Train));
    std::vector<SimEvent> events = m.tick(six);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].refusal, Refusal::QueueFull);
    EXPECT_EQ(events[0].command, maxTrainQueue);
    EXPECT_EQ(m.sim.work.stock[0].stone, 100 - maxTrainQueue * trainStone);
    m.sim.camps[0].queued = 0;
    std::vector<Cell> cells;
    for (int i = 0; i < maxUnitsPerSide; ++i) cells.push_back(Cell(2 + i % 8, ground, 28 + i / 8 % 8));
    m.placeUnits(cells);
    m.sim.work.units.clear();
    EXPECT_EQ(m.tick({campCommand(CommandKind::Train)})[0].refusal, Refusal::UnitCap);
}

// The camp and its queue are in the hash.
TEST(Camp, IsInTheHash) {
    SmallMatch a(32, 32, 10, ground - 1), b(32, 32, 10, ground - 1);
    a.placeUnits({Cell(8, ground, 16)});
    b.placeUnits({Cell(8, ground, 16)});
    setUpCamps(a.sim);
    setUpCamps(b.sim);
    ASSERT_EQ(stateHash(a.sim), stateHash(b.sim));
    b.sim.camps[0].rally.x += 1;
    EXPECT_NE(stateHash(a.sim), stateHash(b.sim));
}
