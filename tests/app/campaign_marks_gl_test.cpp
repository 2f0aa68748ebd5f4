// tests/app/campaign_marks_gl_test.cpp — the marked place of a mission in a real GL frame: drawn while
// a rule waits for the player's units to enter it, gone once it has fired, never for the other side.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/campaign.h"
#include "app/frame.h"
#include "render/camera.h"
#include "tests/app/game_fixture.h"
#include "tests/support/gl_fixture.h"

namespace {

class MissionPlaces : public GameTest {
  protected:
    void SetUp() override {
        viewBox = {Vector3(0, 0, 0), Vector3(63, 20, 63)};
        initCamera(camera);
        setCameraStartPose(camera);
        dragStart = Vector3(-1, -1, -1);
        hoveredCell = Vector3(-1, -1, -1);
        hoveredUnit = -1;
        MissionRule enter{};
        enter.when = TriggerKind::UnitsInBox;
        enter.side = 0;
        enter.count = 1;
        enter.box = {Cell(20, 1, 20), Cell(28, 20, 28)};
        enter.actions = {MissionAction{ActionKind::Win, 0, 0, {}}};
        rules.rules = {enter};
    }
    void TearDown() override { game.sim.mission = MissionPlay{}; }

    // The frame's pixels of the mark's yellow.
    int yellowInFrame(const char* picture) {
        startMissionPlay(game.sim.mission, rules);
        if (fired) game.sim.mission.progress.fired[0] = 1;
        drawFrame(game);
        std::vector<uint8_t> pixels = readPixels(settings.screenWidth, settings.screenHeight);
        saveTestImage(picture, pixels, settings.screenWidth, settings.screenHeight);
        int n = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            n += pixels[i] > 200 && pixels[i + 1] > 170 && pixels[i + 2] < 80;
        return n;
    }

    MissionRules rules;
    bool fired = false;
};

} // namespace

TEST_F(MissionPlaces, AnOpenPlaceOfThePlayersSideIsFramedInYellowUntilItsRuleFires) {
    const int open = yellowInFrame("mission-place-open");
    fired = true;
    const int none = yellowInFrame("mission-place-fired"); // the world's corner marker is yellow too
    EXPECT_GT(open, none + 100) << "no yellow frame over the place";
    fired = false;
    rules.rules[0].side = 1;
    EXPECT_EQ(yellowInFrame("mission-place-other-side"), none);
}
