// The state hash: the world's running sums against a recount, every unit field counted, and seeded
// random matches that repeat to the bit and part from the tick a command changes.
#include "sim/state_hash.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "tests/sim/match_fixture.h"
#include "tests/sim/unit_world_fixture.h"

namespace {

// The record's sums as they are, and as a recount of its grids gives them.
void expectSumsRecount(World& world, const char* when) {
    const uint64_t known = world.knownSum, viewers = world.viewerSum;
    recountWorldSums(world);
    EXPECT_EQ(world.knownSum, known) << when;
    EXPECT_EQ(world.viewerSum, viewers) << when;
}

// A match set up and freed with the test.
struct OwnedMatch {
    OwnedMatch() { setUpTestMatch(sim); }
    OwnedMatch(const OwnedMatch&) = delete;
    OwnedMatch& operator=(const OwnedMatch&) = delete;
    ~OwnedMatch() { releaseTestMatch(sim); }
    Simulation sim = {};
};

constexpr int32_t fiveMinutes = 5 * 60 * 1000 / tickMs;

} // namespace

// The sums follow the floods, hundreds of vision adds and removes (with counts wrapping past 255 on the
// eye's cell) and setKnown exactly as a recount of the grids does.
TEST(WorldSums, FollowEveryWriteAsARecountSeesIt) {
    World world = {};
    makeSmallWorld(world, 48, 48, 40);
    expectSumsRecount(world, "a new world");
    floodReveal(world, Cell(24, 24, 24), 900);
    expectSumsRecount(world, "after the reveal");
    floodToFog(world, Cell(24, 24, 24), 900);
    expectSumsRecount(world, "after the fog pass");
    SightTree& tree = ensureSightTree();
    std::mt19937 random(7);
    std::vector<Cell> eyes;
    for (int i = 0; i < 300; ++i) {
        const Cell eye(10 + (int)(random() % 28), 20 + (int)(random() % 10), 10 + (int)(random() % 28));
        visionAdd(world, tree, sightRoot, eye, 20);
        eyes.push_back(eye);
    }
    for (int i = 0; i < 260; ++i) visionAdd(world, tree, sightRoot, Cell(24, 30, 24), 4); // wraps the count
    expectSumsRecount(world, "after the adds");
    for (const Cell& eye : eyes) visionRemove(world, tree, sightRoot, eye, 20);
    setKnown(world, 3, 3, 3, Stone);
    setKnown(world, 0, 5, 5, Water);
    expectSumsRecount(world, "after the removes and setKnown");
    freeWorld(world);
}

// A change to any one field of any unit, or to the tick, or to one known cell or viewer count, changes
// the hash; the same state gives the same hash.
TEST(StateHash, TellsApartAChangeAnywhere) {
    OwnedMatch match;
    Simulation& sim = match.sim;
    simTick(sim, {{1, 0, CommandKind::Move, {1, 2}, Cell(30, 20, 50)}});
    const uint64_t base = stateHash(sim);
    EXPECT_EQ(stateHash(sim), base);
    struct Case {
        const char* what;
        void (*change)(Simulation&);
    } cases[] = {
        {"a position", [](Simulation& s) { s.roster.slots[3].position.y += 1; }},
        {"a previous position", [](Simulation& s) { s.roster.slots[1].previousPosition.x += 1; }},
        {"a waypoint", [](Simulation& s) { s.roster.slots[1].waypoints[s.roster.slots[1].pathLast].z += 1; }},
        {"the first waypoint", [](Simulation& s) { s.roster.slots[1].waypoints[0].x -= 1; }},
        {"the waypoint index", [](Simulation& s) { s.roster.slots[2].waypointIndex += 1; }},
        {"the path's end", [](Simulation& s) { s.roster.slots[2].pathLast -= 1; }},
        {"a step start", [](Simulation& s) { s.roster.slots[1].stepStartMs += 50; }},
        {"a step end", [](Simulation& s) { s.roster.slots[1].stepEndMs += 50; }},
        {"a box", [](Simulation& s) { s.roster.slots[4].boxSize.y = 3; }},
        {"a mesh", [](Simulation& s) { s.roster.slots[4].meshIndex = 1; }},
        {"a side", [](Simulation& s) { s.roster.slots[6].side = 0; }},
        {"health", [](Simulation& s) { s.roster.slots[5].health -= 1; }},
        {"full health", [](Simulation& s) { s.roster.slots[5].maxHealth += 1; }},
        {"a patrol", [](Simulation& s) { s.roster.slots[5].patrolling = -1; }},
        {"a patrol end", [](Simulation& s) { s.roster.slots[5].patrolEnds[1].x = 9; }},
        {"the tick", [](Simulation& s) { s.tick += 1; }},
        {"the tick's time", [](Simulation& s) { s.timeMs += 1; }},
        {"a known cell", [](Simulation& s) { setKnown(s.world, 2, 2, 2, Stone); }},
        {"a viewer count",
         [](Simulation& s) { visionAdd(s.world, s.sightTree, sightRoot, Cell(5, 30, 5), 0); }},
    };
    for (const Case& c : cases) {
        OwnedMatch other;
        simTick(other.sim, {{1, 0, CommandKind::Move, {1, 2}, Cell(30, 20, 50)}});
        ASSERT_EQ(stateHash(other.sim), base) << "set up again for " << c.what;
        c.change(other.sim);
        EXPECT_NE(stateHash(other.sim), base) << c.what;
    }
}

// Five minutes of both sides' random commands, run twice from the same set-up: the same hash after
// every tick. The same log with one command's target changed: the same up to the tick before that
// command, a different hash from its tick to the end.
TEST(StateHash, ARandomMatchRepeatsAndOneChangedCommandPartsItFromItsTick) {
    const std::vector<SimCommand> log = randomCommandLog(29, fiveMinutes);
    ASSERT_GT(log.size(), 300u);
    std::vector<uint64_t> first, second, changed;
    {
        OwnedMatch match;
        first = runLogWithoutWindow(match.sim, log, fiveMinutes);
    }
    {
        OwnedMatch match;
        second = runLogWithoutWindow(match.sim, log, fiveMinutes);
    }
    EXPECT_TRUE(first == second);

    // A move that is carried out (its own units, a target inside the world), sent across the world.
    std::vector<SimCommand> edited = log;
    auto takenMove = [&](const SimCommand& c) {
        if (c.kind != CommandKind::Move || c.target.y > 40) return false;
        for (int32_t id : c.units)
            if ((id > matchUnitsPerSide) != (c.side == 1)) return false;
        return true;
    };
    size_t at = edited.size() / 2;
    while (!takenMove(edited[at])) ++at;
    edited[at].target = Cell(65 - edited[at].target.x, edited[at].target.y, 65 - edited[at].target.z);
    const int32_t tick = edited[at].tick;
    {
        OwnedMatch match;
        changed = runLogWithoutWindow(match.sim, edited, fiveMinutes);
    }
    ASSERT_EQ(changed.size(), first.size());
    for (int32_t t = 1; t < tick; ++t) ASSERT_EQ(changed[t - 1], first[t - 1]) << "tick " << t;
    for (int32_t t = tick; t <= fiveMinutes; ++t) ASSERT_NE(changed[t - 1], first[t - 1]) << "tick " << t;
}
