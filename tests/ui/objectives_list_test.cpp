// tests/ui/objectives_list_test.cpp — the objectives' lines under the HUD text.
#include "ui/objectives_list.h"

#include <gtest/gtest.h>

TEST(ObjectivesList, MarksEachObjectiveByItsStateAndLeavesHiddenOnesOut) {
    MissionPlay play;
    // The last field of -1 is what puts "(optional)" after "Keep both" below.
    play.rules.objectives = {{"a", "Reach the hill", ObjectiveShown::Shown, 0},
                             {"b", "Find the cave", ObjectiveShown::Hidden, 0},
                             {"c", "Keep both", ObjectiveShown::Shown, -1},
                             {"d", "Lose none", ObjectiveShown::Shown, 0}};
    play.rules.messages = {"Hello"};
    // Message 0 exists already, yet without a started mission the text stays empty.
    EXPECT_EQ(objectivesText(play, 0), "") << "outside a mission";
    startMissionPlay(play, play.rules);
    EXPECT_EQ(objectivesText(play, -1), "[ ] Reach the hill\r\n[ ] Keep both (optional)\r\n[ ] Lose none");
    // States pair with the objectives by position. "b" turns Open here, so its line appears below
    // although it was declared Hidden: progress decides what is listed, not the starting rule.
    play.progress.objectives = {ObjectiveState::Done, ObjectiveState::Open, ObjectiveState::Open,
                                ObjectiveState::Failed};
    EXPECT_EQ(
        objectivesText(play, 0),
        "[x] Reach the hill\r\n[ ] Find the cave\r\n[ ] Keep both (optional)\r\n[-] Lose none\r\nHello");
    // With one message only index 0 is valid, so 1 adds no line, just as -1 does.
    EXPECT_EQ(objectivesText(play, 1), objectivesText(play, -1)) << "a message index out of range";
}
