// tests/saves/mission_file_test.cpp — the mission file: every kind it reads, every refusal, the shipped
// missions.
#include "saves/mission_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// A small good mission; each case appends its lines after it.
const std::string head = "title Test\n"
                         "world 64 64 40 14 17 25\n"
                         "unit 0 10 20 10\n"
                         "unit 1 30 20 30\n"
                         "objective reach shown Walk there\n"
                         "objective spare hidden optional Look around\n";

// Parses a text that must be good and hands back its record. EXPECT is used because ASSERT leaves
// with a bare return, which a function returning a value cannot have. After a failed parse the
// caller still goes on with whatever the record holds, so tests check a list's size with ASSERT
// before they index into it.
MissionDefinition parsed(const std::string& text) {
    MissionDefinition m{};
    std::string message;
    EXPECT_TRUE(parseMission(text, m, message)) << message << "\n" << text;
    return m;
}

// Parses a text that must be refused and hands back the reason, so that a case can compare the
// whole message and not just a part of it.
std::string refusal(const std::string& text) {
    MissionDefinition m{};
    // A mark to look for afterwards. Apart from the texts without a title, the refused ones begin
    // with a good title line, so a parser that filled the caller's record as it read would have
    // put "Test" or "T" here before it met the fault.
    m.title = "untouched";
    std::string message;
    EXPECT_FALSE(parseMission(text, m, message)) << text;
    EXPECT_EQ(m.title, "untouched"); // a refused file leaves the record as it was
    return message;
}

} // namespace

// Puts lines that carry no data, a comment, an empty line and one of blanks only, ahead of the
// head, and briefing lines ahead of the title, so neither may disturb what follows.
TEST(MissionFile, ReadsTheWholeHeadIntoItsFields) {
    const MissionDefinition m =
        parsed("# a comment\n\n  \t\nbriefing First line\r\nbriefing  Second  line \n" + head +
               "rule when tick 5\ndo win\nsolution 01.solution 104 00000000000000ff\n");
    EXPECT_EQ(m.title, "Test");
    // Each briefing line adds one line of text, joined by a newline. The carriage return of the
    // first is dropped, as are the extra blank before "Second" and the one after "line", while the
    // two blanks inside the text stay.
    EXPECT_EQ(m.briefing, "First line\nSecond  line");
    // The six numbers of "world 64 64 40 14 17 25" stand in the order sizeX, sizeZ, height, low,
    // waterLevel, high.
    EXPECT_EQ(m.world.sizeX, 64);
    EXPECT_EQ(m.world.sizeZ, 64);
    EXPECT_EQ(m.world.height, 40);
    EXPECT_EQ(m.world.low, 14);
    EXPECT_EQ(m.world.waterLevel, 17);
    EXPECT_EQ(m.world.high, 25);
    ASSERT_EQ(m.units.size(), 2u);
    EXPECT_EQ(m.units[1].side, 1);
    EXPECT_TRUE(m.units[1].cell == Cell(30, 20, 30));
    ASSERT_EQ(m.rules.objectives.size(), 2u);
    EXPECT_EQ(m.rules.objectives[0].text, "Walk there");
    EXPECT_EQ(m.rules.objectives[0].shown, ObjectiveShown::Shown);
    EXPECT_EQ(m.rules.objectives[0].optional, 0);
    EXPECT_EQ(m.rules.objectives[1].shown, ObjectiveShown::Hidden);
    // Compared with zero and not with one: any value other than zero counts as optional.
    EXPECT_NE(m.rules.objectives[1].optional, 0);
    EXPECT_EQ(m.rules.objectives[1].text, "Look around");
    EXPECT_EQ(m.solution, "01.solution");
    EXPECT_EQ(m.solutionTick, 104);
    // The hash is written as sixteen hexadecimal digits, so 00000000000000ff reads as 255.
    EXPECT_EQ(m.solutionHash, 0xffu);
}

// One row for each trigger form, with the values its rule must hold; fields that a trigger does
// not use are expected at zero. Corners may come in either order: "5 6 7 2 3 4" becomes min (2, 3,
// 4) and max (5, 6, 7). The count of an "enter" is 1 when left out, 2 when written so, and 0 for
// "all". "enter unit 2" takes its side, 1, from the second unit line of the head. Units count from
// 1, but objectives from 0, so "spare" is 1.
TEST(MissionFile, ReadsEveryTriggerKind) {
    struct Case {
        const char* line;
        TriggerKind kind;
        int32_t tick, side, count, unit, objective;
        MissionBox box;
    } cases[] = {
        {"rule when tick 20", TriggerKind::TickReached, 20, 0, 0, 0, 0, {}},
        {"rule when enter 1 5 6 7 2 3 4", TriggerKind::UnitsInBox, 0, 1, 1, 0, 0, {{2, 3, 4}, {5, 6, 7}}},
        {"rule when enter 0 1 1 1 64 40 64 2",
         TriggerKind::UnitsInBox,
         0,
         0,
         2,
         0,
         0,
         {{1, 1, 1}, {64, 40, 64}}},
        {"rule when enter 0 1 1 1 3 3 3 all", TriggerKind::UnitsInBox, 0, 0, 0, 0, 0, {{1, 1, 1}, {3, 3, 3}}},
        {"rule when enter unit 2 1 1 1 3 3 3",
         TriggerKind::UnitsInBox,
         0,
         1,
         1,
         2,
         0,
         {{1, 1, 1}, {3, 3, 3}}},
        {"rule when gone 1", TriggerKind::SideGone, 0, 1, 0, 0, 0, {}},
        {"rule when seen 0 1 1 1 3 3 3", TriggerKind::BoxSeen, 0, 0, 0, 0, 0, {{1, 1, 1}, {3, 3, 3}}},
        {"rule when done spare", TriggerKind::ObjectiveDone, 0, 0, 0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        // The "do win" line is needed whatever the trigger, because a rule without an action is
        // refused.
        const MissionDefinition m = parsed(head + c.line + "\ndo win\n");
        // Stops the test here if no rule was read, since the next line takes the first one by
        // reference.
        ASSERT_EQ(m.rules.rules.size(), 1u) << c.line;
        const MissionRule& r = m.rules.rules[0];
        EXPECT_EQ(r.when, c.kind) << c.line;
        EXPECT_EQ(r.tick, c.tick) << c.line;
        EXPECT_EQ(r.side, c.side) << c.line;
        EXPECT_EQ(r.count, c.count) << c.line;
        EXPECT_EQ(r.unit, c.unit) << c.line;
        EXPECT_EQ(r.objective, c.objective) << c.line;
        EXPECT_TRUE(r.box.min == c.box.min && r.box.max == c.box.max) << c.line;
    }
}

// The "do" lines belong to the rule above them and must keep their order in the file, as the list
// of kinds below checks place by place.
TEST(MissionFile, ReadsEveryActionKindInOrderOfItsRule) {
    const MissionDefinition m = parsed(head + "rule when tick 1\n"
                                              "do message Hello there, scouts.\n"
                                              "do add spare\n"
                                              "do complete reach\n"
                                              "do fail spare\n"
                                              "do reveal 3 3 3 1 1 1\n"
                                              "do message Second\n"
                                              "do win\n"
                                              "do lose\n");
    ASSERT_EQ(m.rules.rules.size(), 1u);
    const auto& a = m.rules.rules[0].actions;
    const ActionKind kinds[] = {
        ActionKind::ShowMessage,   ActionKind::AddObjective, ActionKind::CompleteObjective,
        ActionKind::FailObjective, ActionKind::RevealBox,    ActionKind::ShowMessage,
        ActionKind::Win,           ActionKind::Lose};
    // Must come before the loop, which indexes the eight expected kinds by the number of actions
    // read.
    ASSERT_EQ(a.size(), 8u);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].kind, kinds[i]) << i;
    // A message action holds a place in the mission's list of messages, not the text itself. The
    // second message is the sixth action but has text 1, as only messages are counted.
    EXPECT_EQ(a[0].text, 0);
    EXPECT_EQ(a[5].text, 1);
    ASSERT_EQ(m.rules.messages.size(), 2u);
    EXPECT_EQ(m.rules.messages[0], "Hello there, scouts.");
    EXPECT_EQ(a[1].objective, 1);
    EXPECT_EQ(a[2].objective, 0);
    EXPECT_EQ(a[3].objective, 1);
    // The corners of a reveal are sorted as those of a trigger's box are: written 3 3 3 1 1 1,
    // held as min 1 and max 3.
    EXPECT_TRUE(a[4].box.min == Cell(1, 1, 1) && a[4].box.max == Cell(3, 3, 3));
}

TEST(MissionFile, RefusesABadFileWithItsLineAndReason) {
    // Some rows sit right at a limit. A box may reach y 40, the height, but a unit at y 40 is
    // outside. The "seen" box of 64 x 40 x 64 is 163840 cells, over the 65536 allowed, though
    // "enter" takes the same box. The zero byte row gives its length, 12, because a string built
    // from the bare literal would end at the zero. The last row is one overlong comment line, so
    // the file's size must be checked before its lines.
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        // unknown keywords, triggers and actions
        {head + "wen tick 1\n", "line 7: unknown keyword \"wen\""},
        {head + "rule when sunrise\ndo win\n", "line 7: unknown trigger \"sunrise\""},
        {head + "rule when tick 1\ndo dance\n", "line 8: unknown action \"dance\""},
        {head + "rule tick 1\n", "line 7: \"rule\" needs \"when\" and a trigger"},
        {head + "do win\n", "line 7: \"do\" before any rule"},
        // bad numbers
        {"title T\nworld 64 sixty 40 14 17 25\n", "line 2: bad number \"sixty\""},
        {"title T\nworld 64 64 40 14 17 25x\n", "line 2: bad number \"25x\""},
        {"title T\nworld 64 64 40 14 17 +25\n", "line 2: bad number \"+25\""},
        {"title T\nworld 64 64 40 14 17 99999999999999999999\n",
         "line 2: bad number \"99999999999999999999\""},
        {"title T\nworld 8 64 40 14 17 25\n", "line 2: number 8 outside 16..4096"},
        {"title T\nworld 64 64 40 14 17 10\n", "line 2: number 10 outside 14..40"},
        {head + "rule when tick 0\ndo win\n", "line 7: number 0 outside 1..1728000"},
        {head + "rule when enter 0 1 1 1 3 3 3 none\ndo win\n", "line 7: bad number \"none\""},
        {"title T\nworld 64 64 40 14 17\n", "line 2: \"world\" needs 6 values"},
        {"title T\nworld 64 64 40 14 17 25 1\n", "line 2: unexpected \"1\""},
        // boxes and units outside the world
        {head + "rule when enter 0 0 1 1 3 3 3\ndo win\n", "line 7: box outside the world"},
        {head + "rule when enter 0 1 1 1 65 3 3\ndo win\n", "line 7: box outside the world"},
        {head + "rule when seen 0 1 1 1 3 41 3\ndo win\n", "line 7: box outside the world"},
        {head + "rule when tick 1\ndo reveal 1 1 1 3 3 65\n", "line 8: box outside the world"},
        {"title T\nworld 64 64 40 14 17 25\nunit 0 10 40 10\n", "line 3: unit outside the world"},
        {"title T\nunit 0 10 20 10\n", "line 2: a unit before the world line"},
        {"title T\nrule when seen 0 1 1 1 3 3 3\n", "line 2: a box before the world line"},
        // unknown units, sides and objectives
        {head + "rule when enter unit 3 1 1 1 3 3 3\ndo win\n", "line 7: unknown unit 3"},
        {head + "rule when enter unit 0 1 1 1 3 3 3\ndo win\n", "line 7: number 0 outside 1..1000"},
        {head + "rule when gone 2\ndo win\n", "line 7: unknown side 2"},
        {"title T\nworld 64 64 40 14 17 25\nunit -1 10 20 10\n", "line 3: unknown side -1"},
        {head + "rule when done nothing\ndo win\n", "line 7: unknown objective \"nothing\""},
        {head + "rule when tick 1\ndo complete nothing\n", "line 8: unknown objective \"nothing\""},
        {head + "objective reach shown Again\n", "line 7: a second objective \"reach\""},
        {head + "objective more seen Text\n", "line 7: \"seen\" is neither shown nor hidden"},
        // the kinds that wait for later parts of the game
        {head + "camp 0 10 20 10\n", "line 7: \"camp\" is not yet supported"},
        {head + "cells 1 1 1 stone\n", "line 7: \"cells\" is not yet supported"},
        {head + "stock 0 wood 10\n", "line 7: \"stock\" is not yet supported"},
        {head + "opponent 1 easy\n", "line 7: \"opponent\" is not yet supported"},
        {head + "rule when dug 1 1 1\n", "line 7: trigger \"dug\" is not yet supported"},
        {head + "rule when destroyed unit 2\n", "line 7: trigger \"destroyed\" is not yet supported"},
        {head + "rule when tick 1\ndo give 0 2\n", "line 8: action \"give\" is not yet supported"},
        {head + "rule when seen 1 1 1 1 3 3 3\ndo win\n",
         "line 7: \"seen\" by a side other than the player's is not yet supported"},
        {head + "rule when seen 0 1 1 1 64 40 64\ndo win\n",
         "line 7: a \"seen\" box of more than 65536 cells"},
        // the file as a whole
        {"world 64 64 40 14 17 25\nunit 0 10 20 10\nrule when tick 1\ndo win\n", "the mission has no title"},
        {"title T\n", "the mission has no world line"},
        {"title T\nworld 64 64 40 14 17 25\n", "the mission has no unit"},
        {head, "the mission has no rule"},
        {head + "rule when tick 1\n", "the mission has a rule without a \"do\" line"},
        {head + "title Again\n", "line 7: a second title"},
        {head + "solution ../x.solution 10 0000000000000000\n",
         "line 7: the solution's file name \"../x.solution\" names another folder"},
        {head + "solution x.solution 10 00000000000000FF\n",
         "line 7: bad hash \"00000000000000FF\": 16 lower-case hexadecimal digits"},
        {head + std::string("briefing a\0b\n", 12), "line 7: a zero byte"},
        {head + "briefing " + std::string(2000, 'a') + "\n", "line 7: a line longer than 2000 bytes"},
        {std::string(maxMissionFileBytes + 1, '#'), "the mission is larger than 1 MiB"},
    };
    // The text is cut to 300 bytes for the failure output, as the largest row is over a mebibyte.
    for (const Case& c : cases) EXPECT_EQ(refusal(c.text), c.message) << c.text.substr(0, 300);
}

// Reads the missions in the source tree itself, so a new one is covered without a change here, and
// one that no longer parses fails with the parser's reason.
TEST(MissionFile, ReadsEveryShippedMissionWithItsSolution) {
    const std::string folder = std::string(SOURCE_DIR) + "/data/missions";
    DIR* dir = opendir(folder.c_str());
    ASSERT_NE(dir, nullptr);
    int count = 0;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // The length is tested first because size() - 8 would wrap round for names such as "." and
        // "..", and substr throws on a start past the end.
        if (name.size() < 8 || name.substr(name.size() - 8) != ".mission") continue;
        MissionDefinition m{};
        std::string message;
        // EXPECT lets the loop go on to the other missions after a bad one and still reach
        // closedir.
        EXPECT_TRUE(readMissionFile(folder + "/" + name, m, message)) << message;
        EXPECT_FALSE(m.solution.empty()) << name << " ships without a solution";
        count++;
    }
    closedir(dir);
    // Without this an empty folder, or one with other file endings, would pass with nothing read.
    EXPECT_GE(count, 1);
}

// Opening a named pipe for reading normally waits until some process opens it for writing. Nothing
// here ever does, so a reader that opened the path plainly would hang this test instead of failing
// it.
TEST(MissionFile, RefusesAFileThatCannotBeReadWithItsNameAndNeverWaitsOnOne) {
    const std::string fifo = std::string(BINARY_DIR) + "/mission_file_test.fifo";
    // A run that was broken off may have left the pipe behind, and mkfifo fails on a name that
    // exists. The result is not checked, since usually there is nothing to remove.
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path, message;
    } cases[] = {
        {"/nonexistent/x.mission", "cannot read /nonexistent/x.mission: No such file or directory"},
        {SOURCE_DIR, "cannot read " SOURCE_DIR ": not a file (a folder)"},
        {fifo, "cannot read " + fifo + ": not a file (a named pipe)"},
    };
    for (const Case& c : cases) {
        MissionDefinition m{};
        std::string message;
        EXPECT_FALSE(readMissionFile(c.path, m, message));
        EXPECT_EQ(message, c.message);
    }
    unlink(fifo.c_str());
}
