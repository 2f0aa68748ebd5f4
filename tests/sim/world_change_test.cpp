// setCell: random digs and placements among walking units checked against a fresh walk after every
// change, and the small worlds where a change opens or closes sight and paths.
#include "sim/world_change.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <random>
#include <vector>

#include "sim/state_hash.h"
#include "tests/sim/match_fixture.h"
#include "tests/sim/world_change_fixture.h"

namespace {

constexpr int ground = 4; // the walkable layer of the flat worlds below

// Whether some unit's body (its box over its cell) takes cell c.
bool inUnitBody(const UnitRoster& roster, const Cell& c) {
    for (int32_t i = 1; i <= roster.last; ++i) {
        const Unit& u = roster.slots[i];
        if (c.x == u.position.x && c.z == u.position.z && c.y >= u.position.y && c.y < u.position.y + u.boxSize.y)
            return true;
    }
    return false;
}

// `changes` digs and placements near the units, a tick between each two, with moves and patrols from
// the seeded log; after every change the vision must be as a fresh walk makes it.
void runRandomChanges(Simulation& sim, uint32_t seed, int changes, int32_t reach) {
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const uint8_t placed[] = {Earth, Grass, Stone, Trunk, Leaves, Water};
    const std::vector<SimCommand> log = randomCommandLog(seed, changes);
    size_t next = 0;
    for (int k = 0; k < changes; ++k) {
        const Unit& u = sim.roster.slots[pick(1, sim.roster.last)];
        const Cell c(u.position.x + pick(-reach, reach), u.position.y + pick(-4, 3), u.position.z + pick(-reach, reach));
        if (!cellInGrid(sim.world, c) || inUnitBody(sim.roster, c)) continue;
        const bool solid = isSolid(blockAt(sim.world.worldGrid, c));
        setCell(sim, c, solid ? (uint8_t)Air : placed[pick(0, 5)]);
        const std::string fault = visionFault(sim);
        ASSERT_EQ(fault, "") << "after change " << k << " at " << toText(c);
        std::vector<SimCommand> now;
        while (next < log.size() && log[next].tick <= sim.tick + 1) {
            now.push_back(log[next++]);
            now.back().tick = sim.tick + 1;
            for (int32_t& id : now.back().units) id = (id - 1) % sim.roster.last + 1;
        }
        simTick(sim, now);
    }
}

} // namespace

TEST(SetCell, RandomChangesAmongWalkingUnitsKeepVisionAsAFreshWalk) {
    Simulation sim = {};
    for (uint32_t seed : {1u, 2u}) {
        setUpTestMatch(sim);
        runRandomChanges(sim, seed, 2500, 10);
        EXPECT_GT(sim.worldChanges.size(), 1500u);
        uint64_t changeSum = 0;
        for (const CellChange& ch : sim.worldChanges)
            changeSum += (uint64_t)((int64_t)ch.newCode - ch.oldCode) *
                         cellWeight(cellOffset(sim.world.worldGrid, ch.cell.x, ch.cell.y, ch.cell.z));
        EXPECT_EQ(sim.world.changeSum, changeSum);
    }
    releaseTestMatch(sim);
}

TEST(SetCell, ChangesOnTheStartWorldKeepVisionAsAFreshWalk) {
    Simulation sim = {};
    World& start = useExploredDefaultWorld();
    sim.world.sizeX = start.sizeX, sim.world.sizeZ = start.sizeZ, sim.world.height = start.height;
    for (BlockGrid* g : {&sim.world.worldGrid, &sim.world.knownGrid, &sim.world.visitGrid})
        createGrid(*g, sim.world, GridPages::Small);
    std::memcpy(sim.world.worldGrid.cells, start.worldGrid.cells, start.worldGrid.byteCount);
    std::memcpy(sim.world.knownGrid.cells, start.knownGrid.cells, start.knownGrid.byteCount);
    recountWorldSums(sim.world);
    sim.sightTree = ensureSightTree();
    setUpStartingUnits(sim.roster, sim.world, sim.sightTree);
    startSimulationAt(sim, 0);
    runRandomChanges(sim, 7, 120, 6);
    EXPECT_GT(sim.worldChanges.size(), 60u);
    releaseTestMatch(sim);
}

// Each case builds its scene on a flat 32 x 32 x 12 world with one unit at (6, ground, 16).
TEST(SetCell, OpensAndClosesSightAndPaths) {
    const Cell home(6, ground, 16);
    { // a sealed stone room: a tunnel through its wall lets the unit see in and walk in
        SmallMatch m(32, 32, 12, ground - 1);
        fillWorld(m.sim.world, 12, ground, 10, 22, ground + 5, 22, Stone);
        fillWorld(m.sim.world, 13, ground, 11, 21, ground + 4, 21, Air);
        m.placeUnits({home});
        const Cell inside(17, ground, 16);
        ASSERT_EQ(m.viewers(inside), 0);
        EXPECT_EQ(m.known(inside), Border);
        m.tick({m.move(1, inside)});
        for (int t = 0; t < 100; ++t) m.tick();
        EXPECT_FALSE(m.sim.roster.slots[1].position == inside) << "walked into a sealed room";
        const Cell stood = m.sim.roster.slots[1].position;
        m.setBox(Cell(12, ground, 16), Cell(12, ground + 1, 16), Air);
        EXPECT_GT(m.viewers(inside), 0);
        EXPECT_EQ(m.known(inside), Air);
        EXPECT_EQ(visionFault(m.sim), "");
        m.tick({m.move(1, inside)});
        for (int t = 0; t < 100; ++t) m.tick();
        EXPECT_TRUE(m.sim.roster.slots[1].position == inside) << "stood at " << toText(stood);
    }
    { // a stone wall between the unit and a field fogs the field behind it
        SmallMatch m(32, 32, 12, ground - 1);
        m.placeUnits({home});
        const Cell field(14, ground, 16);
        ASSERT_GT(m.viewers(field), 0);
        m.setBox(Cell(10, ground, 4), Cell(10, ground + 8, 28), Stone);
        EXPECT_EQ(m.viewers(field), 0);
        EXPECT_EQ(m.known(field), Fog);
        EXPECT_EQ(m.known(Cell(10, ground, 16)), Stone);
        EXPECT_EQ(visionFault(m.sim), "");
    }
    { // an earth bridge over a pond that spans the world gives a path that was not there
        SmallMatch m(32, 32, 12, ground - 1);
        fillWorld(m.sim.world, 10, ground - 1, 1, 12, ground - 1, 32, Water);
        m.placeUnits({home});
        const Cell across(20, ground, 16);
        CellPath path = {nullptr, -1};
        findPath(path, m.sim.pathSearch, m.sim.world, m.sim.roster.slots[1], across);
        EXPECT_EQ(path.last, 0) << "a path across the pond before the bridge";
        m.setBox(Cell(10, ground - 1, 16), Cell(12, ground - 1, 16), Earth);
        findPath(path, m.sim.pathSearch, m.sim.world, m.sim.roster.slots[1], across);
        ASSERT_GT(path.last, 0);
        bool onBridge = false;
        for (int32_t i = 0; i <= path.last; ++i) onBridge = onBridge || path.cells[i] == Cell(11, ground, 16);
        EXPECT_TRUE(onBridge);
        freePath(path);
    }
    { // a wall two high across the walk makes the walking unit go round it
        SmallMatch m(32, 32, 12, ground - 1);
        m.placeUnits({home});
        const Cell goal(26, ground, 16);
        m.tick({m.move(1, goal)});
        m.tick();
        m.setBox(Cell(16, ground, 10), Cell(16, ground + 1, 22), Stone);
        for (int t = 0; t < 200; ++t) {
            m.tick();
            const Cell p = m.sim.roster.slots[1].position;
            ASSERT_FALSE(isSolid(blockAt(m.sim.world.worldGrid, p))) << "walked into the wall at " << toText(p);
        }
        EXPECT_TRUE(m.sim.roster.slots[1].position == goal);
        EXPECT_EQ(visionFault(m.sim), "");
    }
    { // digging the cell under a unit drops it to the first floor below
        SmallMatch m(32, 32, 12, ground + 2);
        const Cell top(10, ground + 3, 10);
        m.placeUnits({top});
        setCell(m.sim, Cell(10, ground + 1, 10), Air);
        setCell(m.sim, Cell(10, ground, 10), Air);
        std::vector<SimEvent> events;
        ASSERT_TRUE(setCell(m.sim, Cell(10, ground + 2, 10), Air, &events));
        EXPECT_TRUE(m.sim.roster.slots[1].position == Cell(10, ground, 10));
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].kind, SimEventKind::CellChanged);
        EXPECT_EQ(events[0].code, Air);
        EXPECT_EQ(events[1].kind, SimEventKind::UnitStepped);
        EXPECT_EQ(visionFault(m.sim), "");
    }
    { // one that falls onto another idle unit's cell walks off it to the nearest free one
        SmallMatch m(32, 32, 12, ground + 2);
        fillWorld(m.sim.world, 6, ground, 6, 14, ground + 1, 14, Air); // a cave under the ground
        m.placeUnits({Cell(10, ground + 3, 10), Cell(10, ground, 10)});
        ASSERT_TRUE(setCell(m.sim, Cell(10, ground + 2, 10), Air));
        ASSERT_TRUE(m.sim.roster.slots[1].position == Cell(10, ground, 10));
        for (int t = 0; t < 40; ++t) m.tick();
        EXPECT_FALSE(m.sim.roster.slots[1].position == m.sim.roster.slots[2].position);
        EXPECT_EQ(m.sim.roster.slots[1].position.y, ground);
    }
    { // a patrol whose far end loses its floor ends there, the walk under way going on
        SmallMatch m(32, 32, 12, ground - 1);
        m.placeUnits({home});
        const Cell far(20, ground, 16);
        m.tick({{0, 0, CommandKind::Patrol, {1}, far}});
        m.tick();
        ASSERT_TRUE(m.sim.roster.slots[1].patrolling);
        setCell(m.sim, far - Cell(0, 1, 0), Air);
        EXPECT_FALSE(m.sim.roster.slots[1].patrolling);
        for (int t = 0; t < 100; ++t) m.tick();
        const Cell p = m.sim.roster.slots[1].position;
        EXPECT_LE(std::abs(p.x - far.x) + std::abs(p.z - far.z), 2) << toText(p);
        EXPECT_EQ(m.sim.roster.slots[1].pathLast, 0);
    }
    { // a unit whose floor is dug above water lands beside the water, where it can stand
        SmallMatch m(32, 32, 12, ground - 1);
        fillWorld(m.sim.world, 10, ground - 1, 10, 10, ground - 1, 10, Water);
        fillWorld(m.sim.world, 10, ground, 10, 10, ground, 10, Stone);
        m.placeUnits({Cell(10, ground + 1, 10)});
        ASSERT_TRUE(setCell(m.sim, Cell(10, ground, 10), Air));
        const Cell p = m.sim.roster.slots[1].position;
        EXPECT_TRUE(cellWalkable(m.sim.world, p.x, p.y, p.z)) << toText(p);
        EXPECT_LE(std::abs(p.x - 10) + std::abs(p.z - 10), 2) << toText(p);
        EXPECT_EQ(visionFault(m.sim), "");
    }
    { // a block placed where nobody looks stays as the known world last saw it, until a unit looks
        SmallMatch m(64, 32, 12, ground - 1);
        m.placeUnits({home});
        const Cell far(50, ground, 16), seenThenLeft(10, ground, 16);
        setCell(m.sim, far, Stone);
        EXPECT_EQ(m.known(far), Border);
        m.tick({m.move(1, Cell(40, ground, 16))});
        for (int t = 0; t < 100; ++t) m.tick();
        EXPECT_EQ(m.known(far), Stone);
        ASSERT_EQ(m.known(seenThenLeft), Fog);
        setCell(m.sim, seenThenLeft, Earth);
        EXPECT_EQ(m.known(seenThenLeft), Fog);
        EXPECT_EQ(visionFault(m.sim), "");
    }
}

// A cell on the ring, a code terrain does not make or the cell's own code change nothing.
TEST(SetCell, RefusesTheRingForeignCodesAndNoChange) {
    SmallMatch m(16, 16, 8, ground - 1);
    m.placeUnits({Cell(6, ground, 6)});
    const uint64_t hash = stateHash(m.sim);
    struct Case { Cell cell; uint8_t code; } cases[] = {
        {Cell(0, ground, 6), Air}, {Cell(6, 9, 6), Stone}, {Cell(6, ground, 6), Border},
        {Cell(6, ground, 6), Fog}, {Cell(6, ground, 6), 11}, {Cell(6, ground - 1, 6), Stone},
        {Cell(-5, ground, 6), Air}};
    for (const Case& c : cases) {
        EXPECT_FALSE(setCell(m.sim, c.cell, c.code)) << toText(c.cell);
        EXPECT_EQ(stateHash(m.sim), hash) << toText(c.cell);
    }
    EXPECT_TRUE(m.sim.worldChanges.empty());
}

// The same changes and commands run twice give the same hash after every tick; a change nobody sees
// still moves the hash.
TEST(SetCell, SameChangesGiveTheSameHashes) {
    std::vector<uint64_t> runs[2];
    Simulation sim = {};
    for (auto& hashes : runs) {
        setUpTestMatch(sim);
        std::mt19937 random(5);
        for (int k = 0; k < 300; ++k) {
            const Unit& u = sim.roster.slots[1 + k % sim.roster.last];
            const Cell c(u.position.x + (int)(random() % 9) - 4, u.position.y - 1, u.position.z + (int)(random() % 9) - 4);
            if (!inUnitBody(sim.roster, c)) setCell(sim, c, isSolid(blockAt(sim.world.worldGrid, c)) ? Air : Earth);
            simTick(sim, k % 20 ? std::vector<SimCommand>{}
                                : std::vector<SimCommand>{{sim.tick + 1, 0, CommandKind::Move, {1, 2},
                                                           columnTopCell(sim.world, 10 + k % 40, 30)}});
            hashes.push_back(stateHash(sim));
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    const uint64_t before = stateHash(sim);
    ASSERT_TRUE(setCell(sim, Cell(1, 1, 1), Air));
    EXPECT_NE(stateHash(sim), before);
    releaseTestMatch(sim);
}
