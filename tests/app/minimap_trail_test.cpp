// The minimap remembers: the game's own tick loop draws what a walking unit explores into the picture,
// column by column, and a load draws all that its save explored.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "sim/commands.h"
#include "sim/simulation.h"
#include "sim/unit.h"
#include "sim/vision.h"
#include "tests/app/game_fixture.h"
#include "tests/sim/unit_world_fixture.h"
#include "world/minimap.h"

namespace {

// One unit of the player's on the stone floor (top at layer 3) of a flat 128 x 40 world nobody has
// explored but what the unit sees from (10, 4, 20); the minimap built from that, 32 x 10 pixels.
class MinimapTrail : public GameTest {
  protected:
    void SetUp() override {
        World& world = makeFlatWorld(game.sim.world, 128, 40, 10, 3);
        useUnits(unitRoster, 1);
        unitRoster.slots[1].position = Cell(10, 4, 20);
        buildSightTree(game.sim.sightTree);
        visionAdd(world, game.sim.sightTree, sightRoot, unitEyeCell(unitRoster.slots[1]), unitSightRadius);
        buildMinimap(game.minimap.image, game.minimap.lowDetailTerrain, world, minimapScale);
        ASSERT_EQ(game.minimap.image.width, 32);
        game.minimap.image.changed = 0; // as the first frame leaves it
    }
    // The pixel that shows column x of row z = 21 (pixel row 5), the row the unit walks beside.
    uint32_t trailPixel(int x) { return game.minimap.image.words[(size_t)(x - 1) / 4 + 32 * 5]; }
};

} // namespace

// Sixty cells east along z = 20: every sampled column along the way shows the floor's stone, the
// columns beyond the unit's last sight stay black (a flat floor is seen a few cells out, where the
// floor itself ends the low sight lines), and the texture is due to be made again.
TEST_F(MinimapTrail, AWalkOfSixtyCellsLeavesItsTrailInThePicture) {
    for (int x : {41, 61, 69}) ASSERT_EQ(trailPixel(x), blockColour[Border]) << x << ": unexplored at first";
    ASSERT_EQ(trailPixel(9), blockColour[Stone]) << "the start is seen";
    game.commands.push_back(SimCommand{game.sim.tick + 1, playerSide, CommandKind::Move, {1}, Cell(70, 4, 20)});
    for (int tick = 0; tick < 4000 && !(unitRoster.slots[1].position == Cell(70, 4, 20)); ++tick)
        runNextTick(game);
    ASSERT_EQ(unitRoster.slots[1].position == Cell(70, 4, 20), -1) << "the walk did not arrive";
    for (int x = 9; x <= 69; x += 4) EXPECT_EQ(trailPixel(x), blockColour[Stone]) << "column " << x;
    for (int x : {81, 97, 125}) EXPECT_EQ(trailPixel(x), blockColour[Border]) << "column " << x;
    EXPECT_TRUE(game.minimap.image.changed);
}

// A unit of another side explores nothing for the player's minimap.
TEST_F(MinimapTrail, AnotherSidesWalkLeavesNoTrail) {
    unitRoster.slots[1].side = 1;
    game.commands.push_back(SimCommand{game.sim.tick + 1, 1, CommandKind::Move, {1}, Cell(70, 4, 20)});
    for (int tick = 0; tick < 4000 && !(unitRoster.slots[1].position == Cell(70, 4, 20)); ++tick)
        runNextTick(game);
    ASSERT_EQ(unitRoster.slots[1].position == Cell(70, 4, 20), -1) << "the walk did not arrive";
    EXPECT_EQ(trailPixel(61), blockColour[Border]);
    EXPECT_FALSE(game.minimap.image.changed);
}
