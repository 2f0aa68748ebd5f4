// What the player means, on the real executable with real input: the drag a player makes first
// selects both units, Escape opens the options with Num Lock on, a middle drag that a menu interrupted
// leaves the view still afterwards, and a right click on the lake sends the unit to the shore under an
// amber marker. Every wait is for the game's report of the frame the test needs.
#include <string>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/start_view.h"

namespace {

// The share of the 48 x 48 portrait slot `slot` (0 the rightmost, at the top-right corner) that differs.
double portraitShare(const Picture& a, const Picture& b, int slot) {
    return changedAround(a, b, {800 - 48 * slot - 24, 24}, 23) / (47.0 * 47.0);
}

bool isAmber(const uint8_t* p) { return p[0] > 150 && p[1] > 80 && p[1] < 200 && p[2] < 90; }

class IntentSession : public GameSession {
  protected:
    Picture settled(const std::string& name) { return drawnPicture(name); }
};

} // namespace

TEST_F(IntentSession, TheNaturalDragAtTheStartViewSelectsBothUnits) {
    launch();
    pointAt(400, 20);
    const Picture none = settled("intent-drag-0-nothing");
    pointAt(280, 170);
    settled("intent-drag-1-press"); // a frame has picked the cell under the press, which the drag starts on
    xdotool(server, "mousedown 1");
    for (int step = 1; step <= 4; ++step) pointAt(280 + 66 * step, 170 + 24 * step);
    xdotool(server, "mouseup 1");
    pointAt(400, 20);
    const Picture both = settled("intent-drag-2-both");
    EXPECT_GT(portraitShare(none, both, 0), 0.3);
    EXPECT_GT(portraitShare(none, both, 1), 0.3);
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(IntentSession, EscapeOpensTheGameMenuWithNumLockOn) {
    launch();
    settled("intent-numlock-0-game");
    xdotool(server, "key Num_Lock");
    xdotool(server, "key Escape");
    EXPECT_GT(await(inMenu("Game_Menu"), "the game menu under Num Lock").frame, 0);
    xdotool(server, "key Num_Lock");
    EXPECT_EQ(closeAndWait(), 0);
}

// Middle press, Escape, release in the menu, Resume: the pan drag ended with the menu, so mouse motion
// afterwards moves only the pointer's box, not the world.
TEST_F(IntentSession, AMiddleDragThatAMenuInterruptedLeavesTheViewStill) {
    launch();
    pointAt(400, 300);
    settled("intent-pan-0-start");
    xdotool(server, "mousedown 2");
    xdotool(server, "key Escape");
    ASSERT_GT(await(inMenu("Game_Menu"), "the game menu").frame, 0);
    xdotool(server, "mouseup 2");
    xdotool(server, "key Return"); // "Resume"
    ASSERT_GT(await(inGame, "the game again").frame, 0);
    const Picture before = settled("intent-pan-1-back");
    pointAt(400, 450);
    pointAt(400, 40); // the pointer's box goes where the pointer is, above the terrain
    const Picture after = settled("intent-pan-2-moved");
    EXPECT_LT(changedShare(before, after), 0.1) << "the view moved with the mouse";
    EXPECT_EQ(closeAndWait(), 0);
}

// Unit 1 is selected by a click on its body; the lake of the start view lies left of the middle.
TEST_F(IntentSession, ARightClickOnTheLakeSendsTheUnitToTheShoreUnderAnAmberMarker) {
    launch();
    const Vector3 viewMin(480, 11, 480);
    const Pixel body = startViewPixel(Vector3(504.5f, 19, 520.5f) - viewMin);
    const Pixel lake{600, 290}; // amid the lake right of the middle, well away from its shores
    pointAt(body.x, body.y);
    const Picture hover = settled("intent-lake-0-hover");
    const uint8_t* water = hover.at(lake.x, lake.y); // before the pointer's box covers it
    ASSERT_TRUE(water[2] > water[0] + 40 && water[2] > water[1] + 20) << "not the lake at the pixel";
    xdotool(server, "click 1");
    pointAt(lake.x, lake.y);
    const Picture unmarked = settled("intent-lake-1-over-the-lake");
    // Counted round the clicked pixel only: the camp's timber elsewhere in the view has amber tones too.
    auto amber = [&](const Picture& p) {
        int n = 0;
        for (int y = std::max(0, lake.y - 40); y < std::min(p.height, lake.y + 40); ++y)
            for (int x = std::max(0, lake.x - 40); x < std::min(p.width, lake.x + 40); ++x) n += isAmber(p.at(x, y));
        return n;
    };
    const int before = amber(unmarked);
    const std::string stood = unitCell(drawn(), 1);
    xdotool(server, "click 3");
    // Pictures until the marker shows, or until the game says its second is over: the marker fades, so
    // the pictures are taken as fast as they come.
    Picture marked;
    waitUntil([&] {
        marked = grabWindow(server, window);
        return amber(marked) > before + 20 || latestReport(server).number("marker") >= 1000;
    });
    savePicture(marked, "intent-lake-2-marker");
    EXPECT_GT(amber(marked), before + 20) << "no amber marker";
    // The unit leaves for the shore: after the walk its body is no longer where it stood.
    await([&](const FrameReport& r) { return noUnitMoving(r) && unitCell(r, 1) != stood; }, "unit 1 walked");
    const Picture after = settled("intent-lake-3-on-the-shore");
    EXPECT_LT(countAround(after, body, 6, isBodyBlue), 5) << "unit 1 stayed";
    EXPECT_EQ(closeAndWait(), 0);
}
