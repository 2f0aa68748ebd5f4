// The Pause key in the real executable: game time stands still, the "Paused" line shows under the
// heads-up text, a unit can still be selected and sent, the camera still pans, and nothing moves until a
// second press lets time go on, when the order given meanwhile is carried out.
#include <string>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/heads_up_reader.h"
#include "tests/e2e/start_world.h"

namespace {

bool paused(const FrameReport& r) { return r.number("paused") == 1; }
bool running(const FrameReport& r) { return r.number("paused") == 0; }

} // namespace

TEST_F(GameSession, PauseHoldsTheUnitsWhileTheViewWorksAndTheirOrdersRunAfterIt) {
    const Vector3 target = walkTarget();
    ASSERT_GE(target.x, 0) << "no open ground in sight near unit 1";
    launch();
    xdotool(server, "key Pause");
    const FrameReport atPause = await(paused, "the game paused");
    Picture picture = grabWindow(server, window);
    savePicture(picture, "pause-1-paused");
    EXPECT_EQ(headsUpLine(picture, 5), "Paused");

    // Selecting and ordering are the player's view and its commands: both work while paused.
    pointAt(bodyPixel(unitOne).x, bodyPixel(unitOne).y);
    xdotool(server, "click 1");
    await([](const FrameReport& r) { return r.text("selected") == "1"; }, "unit 1 selected while paused");
    const Pixel to = topFacePixel((int)target.x, (int)target.y, (int)target.z);
    pointAt(to.x, to.y);
    xdotool(server, "click 3");
    const FrameReport ordered = drawn();
    const FrameReport later = await([&](const FrameReport& r) { return r.frame >= ordered.frame + 10; },
                                    "ten frames after the order");
    for (const FrameReport* r : {&ordered, &later}) {
        EXPECT_EQ(r->text("units"), atPause.text("units")) << r->line;
        EXPECT_EQ(r->text("moving"), "-") << r->line;
        EXPECT_EQ(r->number("tick"), atPause.number("tick")) << r->line;
        EXPECT_EQ(r->number("time"), atPause.number("time")) << r->line;
    }

    const std::vector<double> view = later.numbers("view");
    const FrameReport panned = holdKeysUntil(
        "Right", [&](const FrameReport& r) { return viewMoved(r, view) >= 10; },
        "the view panned while paused");
    EXPECT_EQ(panned.text("units"), atPause.text("units"));
    EXPECT_EQ(panned.number("tick"), atPause.number("tick"));

    xdotool(server, "key Pause");
    await(running, "the game running again");
    const std::string start = unitCell(atPause, 1);
    const FrameReport walking = await([&](const FrameReport& r) { return unitCell(r, 1) != start; },
                                      "unit 1 walking after the pause");
    EXPECT_GT(walking.number("tick"), atPause.number("tick"));
    picture = drawnPicture("pause-2-running");
    EXPECT_EQ(headsUpLine(picture, 5), "");
    EXPECT_EQ(closeAndWait(), 0);
}
