// Digging and placing in the real executable with real input: both units selected, B, D, a drag over
// three grass blocks in a row; the units dig them and the stock shows three earth; then E and a click
// on the floor of the pit puts a block of earth back, and the stock goes down by one.
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/start_view.h"
#include "tests/e2e/start_world.h"

namespace {

struct Row {
    int x, y, z; // the first of three blocks (x, y, z) .. (x + 2, y, z), y the blocks' own layer
};

// Whether world column (x, z) lies on the camp's 2 x 2 footprint or the ring of columns around it.
bool nearCamp(const std::vector<double>& camp, int x, int z) {
    return camp.size() == 3 && x >= camp[0] - 1 && x <= camp[0] + 2 && z >= camp[2] - 1 && z <= camp[2] + 2;
}

// Whether the pixel lies within 30 pixels of a unit's body, which a press there would hover instead.
bool nearBody(Pixel p) {
    for (const Vector3& u : {unitOne, unitTwo}) {
        const Pixel b = bodyPixel(u);
        if (std::abs(p.x - b.x) < 30 && std::abs(p.y - b.y) < 40) return true;
    }
    return false;
}

// Three grass blocks in a row along x at one height, 3 to 8 columns from unit 1, off the camp and away
// from the units' bodies on the screen, each top face in sight; x = -1 for none. The camp's cells are
// in the world looked through (campCells).
Row grassRow(const std::vector<double>& camp) {
    const World& world = ensureWorld();
    for (int d = 3; d <= 8; ++d)
        for (int dz : {d, -d})
            for (int dx = -6; dx <= 4; ++dx) {
                const int x = (int)unitOne.x + dx, z = (int)unitOne.z + dz, y = groundLayer(x, z) - 1;
                bool ok = y > 0;
                for (int k = 0; k < 3 && ok; ++k)
                    ok = groundLayer(x + k, z) - 1 == y && blockAt(world.worldGrid, x + k, y, z) == Grass &&
                         topFaceInSight(x + k, y + 1, z) && !nearCamp(camp, x + k, z) &&
                         !nearBody(topFacePixel(x + k, y + 1, z));
                if (ok) return {x, y, z};
            }
    return {-1, -1, -1};
}

// Sets the camp's 2 x 2 x 2 cells of the test's world to `code`: Stone while a row is looked for, so that
// the camp hides what it hides, and back to Air after.
void campCells(const std::vector<double>& camp, uint8_t code) {
    if (camp.size() != 3) return;
    for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 2; ++dy)
            for (int dz = 0; dz < 2; ++dz)
                blockAt(ensureWorld().worldGrid, (int)camp[0] + dx, (int)camp[1] + dy, (int)camp[2] + dz) = code;
}

struct Place {
    int x, y, z; // the grass or earth block whose top face is clicked; x = -1 for none
};

// The top block of a column beside the dug row, grass or earth, its top face in sight, away from where
// the units now stand and from their bodies on the screen.
Place placeBeside(const Row& row, const FrameReport& now) {
    std::vector<std::pair<int, int>> columns = {{row.x - 1, row.z}, {row.x + 3, row.z}};
    for (int dz : {-1, 1, -2, 2, -3, 3, -4, 4})
        for (int dx = -2; dx <= 4; ++dx) columns.push_back({row.x + dx, row.z + dz});
    for (const auto& c : columns) {
        const int x = c.first, z = c.second, y = groundLayer(x, z) - 1;
        const uint8_t code = y > 0 ? blockAt(ensureWorld().worldGrid, x, y, z) : (uint8_t)Air;
        if ((code != Grass && code != Earth) || !topFaceInSight(x, y + 1, z)) continue;
        bool free = true;
        for (int unit = 1; unit <= 2; ++unit) {
            std::vector<double> cell;
            const std::string text = unitCell(now, unit);
            for (size_t b = 0, e; b <= text.size(); b = e + 1) {
                e = text.find(',', b);
                if (e == std::string::npos) e = text.size();
                cell.push_back(std::atof(text.substr(b, e - b).c_str()));
            }
            if (cell.size() != 3) continue;
            const Pixel body = bodyPixel(Vector3((float)cell[0], (float)cell[1], (float)cell[2]));
            const Pixel face = topFacePixel(x, y + 1, z);
            free = free && !(cell[0] == x && cell[2] == z) &&
                   !(std::abs(face.x - body.x) < 30 && std::abs(face.y - body.y) < 40);
        }
        if (free) return {x, y, z};
    }
    return {-1, -1, -1};
}

class BuildSession : public GameSession {
  protected:
    void mouseTo(Pixel at) { pointAt(at.x, at.y); }
    FrameReport awaitField(const std::string& name, const std::string& value, int timeoutMs = gameWaitMs) {
        return await([&](const FrameReport& r) { return r.text(name) == value; }, name + "=" + value, timeoutMs);
    }
};

} // namespace

TEST_F(BuildSession, UnitsDigThreeDraggedGrassBlocksAndPlaceEarthOnAClickedFace) {
    launch();
    const FrameReport first = drawn();
    EXPECT_EQ(first.text("stock"), "0,0,0");
    campCells(first.numbers("camp"), Stone);
    const Row row = grassRow(first.numbers("camp"));
    ASSERT_GE(row.x, 0) << "no row of three grass blocks in sight near unit 1";

    xdotool(server, "key ctrl+a");
    awaitField("selected", "1,2");
    xdotool(server, "key b");
    awaitField("card", "1");
    xdotool(server, "key d");
    awaitField("tool", "4");
    mouseTo(topFacePixel(row.x, row.y + 1, row.z));
    xdotool(server, "mousedown 1");
    mouseTo(topFacePixel(row.x + 1, row.y + 1, row.z));
    mouseTo(topFacePixel(row.x + 2, row.y + 1, row.z));
    xdotool(server, "mouseup 1");
    awaitField("marks", "3");
    mouseTo({400, 20});
    drawnPicture("build-0-marked");
    awaitField("stock", "3,0,0");
    awaitField("marks", "0");
    drawnPicture("build-1-dug");

    // The middle block is gone: the pointer over where its top face was hovers something else.
    World& world = ensureWorld();
    for (int k = 0; k < 3; ++k) blockAt(world.worldGrid, row.x + k, row.y, row.z) = Air;
    const std::vector<double> dug = {row.x + 1 - viewMin.x, row.y - viewMin.y, row.z - viewMin.z};
    mouseTo(topFacePixel(row.x + 1, row.y + 1, row.z));
    const FrameReport over = drawn();
    EXPECT_NE(over.numbers("hovered"), dug) << "the dug block is still there: " << over.line;

    // Earth on the top face of a grass block beside the pit, where no unit stands or hides it.
    const Place place = placeBeside(row, over);
    ASSERT_GE(place.x, 0) << "no free grass block beside the pit: " << over.line;
    xdotool(server, "key e");
    awaitField("tool", "5");
    const Pixel face = topFacePixel(place.x, place.y + 1, place.z);
    mouseTo(face);
    const std::vector<double> block = {place.x - viewMin.x, place.y - viewMin.y, place.z - viewMin.z};
    EXPECT_EQ(drawn().numbers("hovered"), block);
    xdotool(server, "click 1");
    awaitField("stock", "2,0,0");
    awaitField("marks", "0");
    mouseTo({400, 20});
    drawnPicture("build-2-placed");
    mouseTo(face);
    const std::vector<double> placed = {block[0], block[1] + 1, block[2]};
    const FrameReport back = drawn();
    EXPECT_EQ(back.numbers("hovered"), placed) << "the placed block is not there: " << back.line;
    // A closer look at the pit and the placed block, for the README.
    mouseTo({400, 20});
    xdotool(server, "key space"); // the view box centred on the units, beside the pit
    holdKeysUntil("Control_L Prior", [](const FrameReport& r) { return r.number("distance") < 50; }, "a zoom");
    drawnPicture("build-3-close");
    for (int k = 0; k < 3; ++k) blockAt(world.worldGrid, row.x + k, row.y, row.z) = Grass;
    campCells(first.numbers("camp"), Air);
    EXPECT_EQ(closeAndWait(), 0);
}

// A click on the top of the camp selects it alone and shows its card; T with an empty stock queues
// nobody; a right click on the ground sets the rally point on top of the clicked block.
TEST_F(BuildSession, AClickedCampShowsItsCardAndARightClickMovesItsRallyPoint) {
    launch();
    const FrameReport first = drawn();
    const std::vector<double> camp = first.numbers("camp");
    ASSERT_EQ(camp.size(), 3u) << "no camp: " << first.line;
    xdotool(server, "key ctrl+a");
    awaitField("selected", "1,2");
    // The camp's top: its upper cells' top faces at layer corner + 2.
    bool clicked = false;
    for (int k = 0; k < 4 && !clicked; ++k) {
        const int x = (int)camp[0] + k % 2, y = (int)camp[1] + 1, z = (int)camp[2] + k / 2;
        mouseTo(topFacePixel(x, y + 1, z));
        const std::vector<double> cell = {x - viewMin.x, y - viewMin.y, z - viewMin.z};
        if (drawn().numbers("hovered") != cell) continue;
        xdotool(server, "click 1");
        clicked = true;
    }
    ASSERT_TRUE(clicked) << "no top face of the camp under the pointer";
    awaitField("card", "2");
    EXPECT_EQ(drawn().text("selected"), "-");
    mouseTo({400, 20});
    drawnPicture("camp-0-selected");
    xdotool(server, "key t");
    const FrameReport after = drawn();
    EXPECT_EQ(after.text("queue"), "0") << "trained without stock";

    const Vector3 target = walkTarget();
    ASSERT_GE(target.x, 0);
    mouseTo(topFacePixel((int)target.x, (int)target.y, (int)target.z));
    xdotool(server, "click 3");
    const std::string rally =
        std::to_string((int)target.x) + "," + std::to_string((int)target.y) + "," + std::to_string((int)target.z);
    awaitField("rally", rally);
    EXPECT_EQ(drawn().text("moving"), "-") << "a right click with the camp selected moved units";
    EXPECT_EQ(closeAndWait(), 0);
}
