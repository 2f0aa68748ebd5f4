// tests/e2e/campaign_test.cpp — the campaign in the real executable with real input: the main menu's
// Campaign, the first mission's briefing, both scouts dragged into a selection and sent to the marked
// place, the result screen, and the win kept for the next start, with the second entry still coming.
#include <fstream>
#include <sstream>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/start_view.h"
#include "tests/e2e/start_world.h"

namespace {

const std::string firstItems = "1._First_steps|2._Into_the_cave_-_coming|3._A_bridge_over_the_lake_-_coming|"
                               "4._Hold_the_camp_-_coming|5._The_red_camp_-_coming|Back";

class CampaignSession : public GameSession {
  protected:
    // From the main menu: Down to "Campaign" (the fourth item) and Return.
    FrameReport openCampaign() {
        xdotool(server, "key Down Down Down Return");
        return await(inMenu("Campaign"), "the Campaign menu");
    }

    // A top face of the marked place (x 486..494, z 530..538) that the start view shows.
    Vector3 placeInSight() {
        for (int x = 488; x <= 492; ++x)
            for (int z = 532; z <= 536; ++z)
                if (topFaceInSight(x, groundLayer(x, z), z))
                    return Vector3((float)x, (float)groundLayer(x, z), (float)z);
        return Vector3(-1, -1, -1);
    }
};

} // namespace

TEST_F(CampaignSession, TheFirstMissionIsBriefedWalkedToAndWonAndTheWinIsKept) {
    const Vector3 place = placeInSight();
    ASSERT_GE(place.x, 0) << "no face of the marked place in the start view";
    launchToMenu();
    EXPECT_EQ(openCampaign().text("items"), firstItems);
    xdotool(server, "key Down Return"); // a coming mission is not played: the menu says why
    // The menu's frame with a note: the one before the keys took effect shows the same title.
    const FrameReport refusal =
        await([](const FrameReport& r) { return inMenu("Campaign")(r) && r.text("note") != "-"; }, "the refusal");
    EXPECT_EQ(refusal.text("note"), "\"Into_the_cave\"_is_still_being_made");
    xdotool(server, "key Up Return");
    const FrameReport briefing = await(inMenu("First_steps"), "the briefing");
    EXPECT_NE(briefing.text("note").find("Two_scouts"), std::string::npos) << briefing.line;
    EXPECT_EQ(briefing.text("items"), "Play|Back");
    xdotool(server, "key Return");
    ASSERT_GT(await(inGame, "the mission's first frame").frame, 0);

    // Both scouts in one dragged box, as the start view shows them, then a right click on the place.
    pointAt(280, 170);
    xdotool(server, "mousedown 1");
    pointAt(412, 218);
    pointAt(544, 266);
    xdotool(server, "mouseup 1");
    await([](const FrameReport& r) { return r.text("selected") == "1,2"; }, "both scouts selected");
    const Pixel target = topFacePixel((int)place.x, (int)place.y, (int)place.z);
    pointAt(target.x, target.y);
    xdotool(server, "click 3");
    const FrameReport result = await(inMenu("Mission_Won"), "the result screen");
    EXPECT_EQ(result.text("items"), "Play_Again|Quit"); // the next mission is still coming
    EXPECT_EQ(result.text("note").rfind("First_steps:_won_in_", 0), 0u) << result.line;
    xdotool(server, "key Down Return");
    EXPECT_EQ(waitForExit(game, gameWaitMs), 0);
    game = -1;

    std::ifstream progress(server.filesFolder + "/data/namehere/campaign.txt");
    std::stringstream text;
    text << progress.rdbuf();
    EXPECT_NE(text.str().find("won 01-first-steps.mission "), std::string::npos) << text.str();

    launchToMenu();
    const std::string items = openCampaign().text("items");
    EXPECT_EQ(items.rfind("1._First_steps_-_won_in_", 0), 0u) << items;
    EXPECT_NE(items.find("2._Into_the_cave_-_coming"), std::string::npos) << items;
    EXPECT_EQ(closeAndWait(), 0);
}
