// tests/app/campaign_test.cpp — the campaign's index, the player's progress, the entries' states and
// the menu they make.
#include "app/campaign.h"

#include <gtest/gtest.h>

namespace {

// Entries as loadCampaign leaves them: files read, coming ones not.
std::vector<CampaignEntry> entriesOf(const std::string& index) {
    // Fills in by hand what the parser leaves to the loading of the files, so no mission file is
    // needed on disk.
    std::vector<CampaignEntry> entries;
    std::string message;
    EXPECT_TRUE(parseCampaignIndex(index, entries, message)) << message;
    for (CampaignEntry& e : entries) {
        // An entry with no file name is a coming one. Its title is already there from the index,
        // while a file's is made by cutting the 8 characters of ".mission", "a.mission" becoming
        // "a".
        e.readable = e.file.empty() ? 0 : -1;
        if (!e.file.empty()) e.title = e.file.substr(0, e.file.size() - 8);
    }
    return entries;
}

// Mixes a remark, an empty line and both kinds of line end. Four entries come of it: a at 0, b at
// 1, the coming one at 2 and c at 3, the indices used by the tests below.
const std::string threeAndComing = "# order\n\na.mission\r\nb.mission\ncoming The cave\nc.mission\n";

} // namespace

TEST(CampaignIndex, ReadsFilesAndComingEntriesAndRefusesOtherLines) {
    const std::vector<CampaignEntry> e = entriesOf(threeAndComing);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].file, "a.mission");
    EXPECT_EQ(e[2].file, "");
    EXPECT_EQ(e[2].title, "The cave");
    struct Case {
        const char* text;
        const char* message;
    } refused[] = {
        {"a.mission\n../b.mission\n", "line 2: neither a mission file of the folder nor \"coming\""},
        {"sub/b.mission\n", "line 1: neither a mission file of the folder nor \"coming\""},
        {"b.txt\n", "line 1: neither a mission file of the folder nor \"coming\""},
        {".mission\n", "line 1: neither a mission file of the folder nor \"coming\""},
    };
    for (const Case& c : refused) {
        std::vector<CampaignEntry> entries(1);
        std::string message;
        EXPECT_FALSE(parseCampaignIndex(c.text, entries, message)) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
        EXPECT_EQ(entries.size(), 1u) << "a refused index changed the entries";
    }
}

TEST(CampaignProgress, KeepsTheFewestTicksOfEachWinAndSkipsDamagedLines) {
    std::vector<CampaignEntry> e = entriesOf(threeAndComing);
    // Of 300, 200 and 250 the 200 stays, whatever the order. The "x" and the -5 leave b at 0,
    // which means not won, and the last line counts though no line end closes it.
    applyCampaignProgress("won a.mission 300\nwon a.mission 200\nwon a.mission 250\nwon b.mission x\n"
                          "won b.mission -5\nwon nothing.mission 10\nlost c.mission 10\nwon c.mission 40",
                          e);
    EXPECT_EQ(e[0].bestTicks, 200);
    EXPECT_EQ(e[1].bestTicks, 0);
    EXPECT_EQ(e[3].bestTicks, 40);
    std::vector<CampaignEntry> again = entriesOf(threeAndComing);
    applyCampaignProgress(campaignProgressText(e), again); // what is written reads back the same
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(again[i].bestTicks, e[i].bestTicks) << i;
}

TEST(CampaignEntries, TheFirstIsOpenAndEachWinOpensTheNextPlayableOne) {
    using S = MissionEntryState;
    // In the last row b is won but a is not: a is open for being first, and c is open because the
    // entry before it, not counting the coming one, is won.
    struct Case {
        int won[4]; // bestTicks per entry
        S states[4];
    } cases[] = {
        {{0, 0, 0, 0}, {S::Open, S::Locked, S::Coming, S::Locked}},
        {{90, 0, 0, 0}, {S::Won, S::Open, S::Coming, S::Locked}},
        {{90, 80, 0, 0}, {S::Won, S::Won, S::Coming, S::Open}}, // the coming one is passed over
        {{0, 80, 0, 0}, {S::Open, S::Won, S::Coming, S::Open}},
    };
    for (const Case& c : cases) {
        std::vector<CampaignEntry> e = entriesOf(threeAndComing);
        for (size_t i = 0; i < 4; ++i) e[i].bestTicks = c.won[i];
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(missionEntryState(e, i), c.states[i]) << c.won[0] << c.won[1] << " " << i;
    }
    // Neither entry is won here, so b can only be open because a is passed over.
    std::vector<CampaignEntry> unreadable = entriesOf("a.mission\nb.mission\n");
    unreadable[0].readable = 0; // a file that could not be read is shown as coming, and opens the next
    EXPECT_EQ(missionEntryState(unreadable, 0), S::Coming);
    EXPECT_EQ(missionEntryState(unreadable, 1), S::Open);
}

TEST(CampaignMenu, ListsEveryEntryWithItsStateThenBack) {
    Campaign c;
    c.entries = entriesOf(threeAndComing);
    // 1300 ticks making 65 s means 20 ticks to the second, which the menu shows as 1:05.
    c.entries[0].bestTicks = 1300; // 65 s
    c.trouble = "trouble";
    const MenuList list = campaignMenuList(c);
    // The heading takes index 0, so the mission at index i of the campaign is line i + 1 of the
    // menu. An open mission has no words after its title, and the coming one still uses up a
    // number.
    EXPECT_EQ(list.entries, (std::vector<std::string>{"Campaign", "1. a - won in 1:05", "2. b",
                                                      "3. The cave - coming", "4. c - locked", "Back"}));
    // The campaign's trouble text reaches the player as the menu's note, apart from the entries.
    EXPECT_EQ(list.note, "trouble");
}
