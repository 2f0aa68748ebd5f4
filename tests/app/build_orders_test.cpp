// The build card's tools on the mouse: the face a point lies on, the cells of a work box, a dig drag
// and a dig click, a place on a face, a mark taken back by a right click, the ghost blocks' colours,
// and the material each change sounds as.
#include "app/build_orders.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "app/game_sounds.h"
#include "app/hud_input.h"
#include "app/main_loop.h"
#include "app/orders.h"
#include "sim/camp.h"
#include "audio/sound_bank.h"
#include "tests/app/game_fixture.h"
#include "tests/sim/unit_world_fixture.h"

namespace {

const Vector3 noCell(-1, -1, -1);

// Two units of the player on the stone ground (layer 4) of a 16 x 16 x 10 world, both selected, their
// vision added, the whole known world the true one; the view box from (1, 1, 1), so a
// view-box cell is its world cell less one.
class BuildTools : public GameTest {
  protected:
    static constexpr int ground = 4;

    void SetUp() override {
        makeFlatWorld(game.sim.world, 16, 16, 10, ground - 1);
        game.sim.sightTree = ensureSightTree();
        startSimulationAt(game.sim, 0);
        useUnits(unitRoster, 2);
        unitRoster.slots[1].position = Cell(4, ground, 4);
        unitRoster.slots[2].position = Cell(5, ground, 4);
        for (int i = 1; i <= 2; ++i) {
            visionAdd(game.sim.world, game.sim.sightTree, sightRoot, unitEyeCell(unitRoster.slots[i]),
                      unitSightRadius);
            selectedOf(i) = -1;
        }
        knowEverything();
        std::memset(keyTable, 0, sizeof keyTable);
        viewBox = {Vector3(1, 1, 1), Vector3(16, 10, 16)};
        viewOrigin = viewBox.min;
        hoveredCell = noCell;
        hoveredUnit = -1;
        dragStart = noCell;
        input.mouseX = input.mouseY = 100;
    }
    void TearDown() override { resizeRoster(unitRoster, -1); }

    // The known world as the true one, as though the player had seen every cell: the tools go by it.
    void knowEverything() {
        World& w = game.sim.world;
        for (int x = 1; x <= w.sizeX; ++x)
            for (int y = 1; y <= w.height; ++y)
                for (int z = 1; z <= w.sizeZ; ++z)
                    blockAt(w.knownGrid, x, y, z) = blockAt(w.worldGrid, x, y, z) ^ unseenCode(w, x, y, z);
    }

    // Hovers the top face of world block b.
    void hoverTopOf(const Cell& b) {
        hoveredCell = cellVector(b) - viewBox.min;
        view.hoveredPoint = hoveredCell + Vector3(0.5f, 1.0f, 0.5f);
    }
    // A left press on world block b's top face, the pointer moved by (dx, dy) pixels and the cursor to
    // block `to`, then the release.
    void dragOver(const Cell& from, const Cell& to, uint32_t dx) {
        hoverTopOf(from);
        onMouseButtonDown(game, SDL_BUTTON_LEFT);
        input.mouseX += dx;
        hoveredCell = cellVector(to) - viewBox.min;
        onMouseButtonUp(game, SDL_BUTTON_LEFT);
    }
    std::vector<Cell> targetsOf(CommandKind kind) {
        std::vector<Cell> cells;
        for (const SimCommand& c : game.commands)
            if (c.kind == kind) cells.push_back(c.target);
        return cells;
    }
    void runTicks(int n) {
        for (int t = 0; t < n; ++t) {
            for (SimCommand& c : game.commands) c.tick = game.sim.tick + 1;
            runNextTick(game);
        }
    }
};

bool sameCells(const std::vector<Cell>& a, const std::vector<Cell>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (!(a[k] == b[k])) return false;
    return true;
}

} // namespace

TEST(BuildOrders, AFacesNormalIsTheAxisOfThePointsFarthestOffset) {
    struct Case {
        Vector3 point, normal;
    } cases[] = {
        {{2.5f, 4.0f, 7.5f}, {0, 1, 0}},  {{2.5f, 3.0f, 7.5f}, {0, -1, 0}}, {{3.0f, 3.4f, 7.2f}, {1, 0, 0}},
        {{2.0f, 3.9f, 7.1f}, {-1, 0, 0}}, {{2.2f, 3.8f, 8.0f}, {0, 0, 1}},  {{2.9f, 3.1f, 7.0f}, {0, 0, -1}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(faceNormal(Vector3(2, 3, 7), c.point) == c.normal) << toText(c.point);
}

TEST(BuildOrders, ABoxsCellsComeRowsFirstWhicheverCornerComesFirstAndStopAtTheLimit) {
    const std::vector<Cell> box = {Cell(1, 5, 2), Cell(2, 5, 2), Cell(1, 5, 3), Cell(2, 5, 3),
                                   Cell(1, 6, 2), Cell(2, 6, 2), Cell(1, 6, 3), Cell(2, 6, 3)};
    EXPECT_TRUE(sameCells(cellsBetween(Cell(1, 5, 2), Cell(2, 6, 3), 100), box));
    EXPECT_TRUE(sameCells(cellsBetween(Cell(2, 6, 3), Cell(1, 5, 2), 100), box));
    EXPECT_TRUE(sameCells(cellsBetween(Cell(2, 6, 3), Cell(1, 5, 2), 3), {box[0], box[1], box[2]}));
    EXPECT_EQ(cellsBetween(Cell(0, 0, 0), Cell(1 << 20, 1 << 20, 1 << 20), maxCellsPerDrag).size(),
              (size_t)maxCellsPerDrag);
}

// Build, then Dig from the card's own hotkeys; a drag over three blocks of the floor gives three digs
// naming both units, which the units carry out: the stock holds three blocks then.
TEST_F(BuildTools, ADigDragOverThreeBlocksMarksThemAndTheUnitsDigThem) {
    pressCommand(game, slotOfCommand(Command::Build));
    ASSERT_NE(game.orders.build.cardShown, 0);
    pressCommand(game, slotOfCommand(Command::Dig));
    ASSERT_EQ(game.orders.build.armed, (int32_t)CommandKind::Dig);
    const int floor = ground - 1;
    dragOver(Cell(7, floor, 8), Cell(9, floor, 8), 40);
    EXPECT_TRUE(sameCells(targetsOf(CommandKind::Dig), {Cell(7, floor, 8), Cell(8, floor, 8), Cell(9, floor, 8)}));
    for (const SimCommand& c : game.commands) EXPECT_EQ(c.units, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(selectedOf(1), -1) << "a work drag selects nothing";
    EXPECT_EQ(game.orders.build.armed, (int32_t)CommandKind::Dig) << "the tool stays armed";
    runTicks(1);
    EXPECT_EQ(game.sim.work.marks.size(), 3u);
    runTicks(200);
    EXPECT_EQ(game.sim.work.stock[playerSide].stone, 3);
    for (int x = 7; x <= 9; ++x) EXPECT_EQ(blockAt(game.sim.world.worldGrid, x, floor, 8), Air) << x;
}

// A press and release within the slop is a click on the pressed block alone, even where the drag's
// plane put the cursor on another cell; air and a drag with nobody selected give nothing.
TEST_F(BuildTools, ADigClickMarksThePressedBlockAloneAndAirOrNoSelectionNothing) {
    armWorkTool(game, CommandKind::Dig);
    const int floor = ground - 1;
    dragOver(Cell(7, floor, 8), Cell(8, floor, 8), 2);
    EXPECT_TRUE(sameCells(targetsOf(CommandKind::Dig), {Cell(7, floor, 8)}));
    game.commands.clear();
    dragOver(Cell(7, ground, 8), Cell(9, ground + 2, 8), 40); // all air
    EXPECT_TRUE(game.commands.empty());
    selectedOf(1) = selectedOf(2) = 0;
    dragOver(Cell(7, floor, 8), Cell(9, floor, 8), 40); // no tool without a selection: a box select
    EXPECT_TRUE(game.commands.empty());
}

// With Earth armed a click on a top face places into the cell above it, on a side face into the cell
// beside it; the ghost shows that cell, white with stock and red without.
TEST_F(BuildTools, APlaceGoesBeyondTheClickedFaceAndItsGhostIsRedWithoutStock) {
    armWorkTool(game, CommandKind::PlaceEarth);
    const int floor = ground - 1;
    hoverTopOf(Cell(8, floor, 8));
    updateBuildGhost(game);
    ASSERT_EQ(game.orders.build.ghost.size(), 1u);
    EXPECT_TRUE(game.orders.build.ghost[0].cell == Cell(8, ground, 8));
    EXPECT_EQ(game.orders.build.ghost[0].placeable, 0) << "no earth in the stock";
    game.sim.work.stock[playerSide].earth = 1;
    game.sim.tick += 1; // a new tick works the ghost out again
    updateBuildGhost(game);
    EXPECT_NE(game.orders.build.ghost[0].placeable, 0);
    hoverTopOf(Cell(4, floor, 4)); // unit 1 stands above it
    updateBuildGhost(game);
    EXPECT_EQ(game.orders.build.ghost[0].placeable, 0) << "a unit stands there";

    dragOver(Cell(8, floor, 8), Cell(8, floor, 8), 0);
    hoveredCell = cellVector(Cell(8, ground, 8)) - viewBox.min;
    view.hoveredPoint = hoveredCell + Vector3(1.0f, 0.5f, 0.5f); // its +x side
    onMouseButtonDown(game, SDL_BUTTON_LEFT);
    onMouseButtonUp(game, SDL_BUTTON_LEFT);
    EXPECT_TRUE(sameCells(targetsOf(CommandKind::PlaceEarth), {Cell(8, ground, 8), Cell(9, ground, 8)}));
}

// A right click on a marked block takes the mark back and keeps the tool; on an unmarked one it
// disarms the tool; with neither card nor tool it is a move order.
TEST_F(BuildTools, ARightClickOnAMarkTakesItBackElseDisarms) {
    pressCommand(game, slotOfCommand(Command::Build));
    armWorkTool(game, CommandKind::Dig);
    const int floor = ground - 1;
    dragOver(Cell(7, floor, 8), Cell(7, floor, 8), 0);
    runTicks(1);
    ASSERT_EQ(game.sim.work.marks.size(), 1u);
    hoverTopOf(Cell(7, floor, 8));
    onMouseButtonDown(game, SDL_BUTTON_RIGHT);
    ASSERT_EQ(targetsOf(CommandKind::CancelMark).size(), 1u);
    EXPECT_TRUE(game.commands.back().units.empty());
    EXPECT_NE(game.orders.build.armed, 0);
    runTicks(1);
    EXPECT_TRUE(game.sim.work.marks.empty());
    onMouseButtonDown(game, SDL_BUTTON_RIGHT);
    EXPECT_EQ(game.orders.build.armed, 0);
    EXPECT_TRUE(game.commands.empty());
    pressCommand(game, slotOfCommand(Command::Back));
    onMouseButtonDown(game, SDL_BUTTON_RIGHT);
    EXPECT_EQ(targetsOf(CommandKind::Move).size(), 1u);
}

TEST(BuildOrders, EachChangeSoundsAsItsMaterial) {
    struct Case {
        uint8_t from, to;
        int32_t sound;
    } cases[] = {
        {Earth, Air, soundDigEarth},   {Grass, Air, soundDigEarth}, {Stone, Air, soundDigStone},
        {Trunk, Air, soundDigWood},    {Leaves, Air, soundDigLeaves}, {Air, Earth, soundPlace},
        {Water, Stone, soundPlace},    {Air, Air, -1},              {Water, Air, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(workSoundOf(c.from, c.to), c.sound) << (int)c.from << " " << (int)c.to;
}

// The camp put down beside the units: a click on one of its cells selects it alone and shows its card;
// T trains a worker, who appears beside the camp after the training time; a right click sets the
// rally point; a train without the stock says so.
TEST_F(BuildTools, AClickedCampTrainsAWorkerOnTAndRalliesOnARightClick) {
    setUpCamps(game.sim);
    const Camp& camp = game.sim.camps[playerSide];
    ASSERT_NE(camp.present, 0);
    knowEverything();
    hoverTopOf(camp.corner + Cell(1, 1, 1));
    onMouseButtonDown(game, SDL_BUTTON_LEFT);
    onMouseButtonUp(game, SDL_BUTTON_LEFT);
    ASSERT_NE(campCardShown(game), 0);
    EXPECT_EQ(selectedOf(1), 0);
    EXPECT_EQ(shownPage(game), CardPage::Camp);

    pressCommand(game, slotOfCommand(Command::Train));
    ASSERT_EQ(game.commands.size(), 1u);
    runTicks(1);
    EXPECT_EQ(game.files.notice, "Not enough material");
    game.sim.work.stock[playerSide] = Stock{0, 3, 2};
    pressCommand(game, slotOfCommand(Command::Train));
    runTicks(1);
    EXPECT_EQ(camp.queued, 1);
    runTicks(10000 / tickMs + 40);
    ASSERT_EQ(unitRoster.last, 3) << "no worker trained";
    EXPECT_EQ(camp.queued, 0);

    hoverTopOf(Cell(12, ground - 1, 12));
    onMouseButtonDown(game, SDL_BUTTON_RIGHT);
    ASSERT_EQ(targetsOf(CommandKind::Rally).size(), 1u);
    EXPECT_TRUE(game.commands.back().target == Cell(12, ground, 12));
    EXPECT_TRUE(targetsOf(CommandKind::Move).empty());
}
