// app/campaign.cpp — the campaign's files, its menu, and the mission being played.
#include "app/campaign.h"

#include <cstdlib>

#include "app/game_state.h"
#include "saves/file_store.h"
#include "saves/mission_file.h"
#include "saves/save_slots.h"
#include "ui/objectives_list.h"

// ---------------------------------------------------------------------------------------------------
// The files
// ---------------------------------------------------------------------------------------------------

namespace {

// Blank lines are kept so that an index into the result gives the line number: "a\r\nb\n" yields
// "a", "b" and "". Spaces at a line's start stay.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

bool readText(const std::string& path, size_t maxBytes, std::string& text, bool& missing,
              std::string& message) {
    std::vector<uint8_t> bytes;
    // `text` is written only on success; `missing` lets the caller tell an absent file from one
    // that could not be read.
    if (!readFileBounded(path, maxBytes, bytes, missing, message)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace

bool parseCampaignIndex(const std::string& text, std::vector<CampaignEntry>& entries, std::string& message) {
    // Entries are gathered aside and handed over at the end, so a faulty line leaves the caller's
    // list untouched.
    std::vector<CampaignEntry> read;
    const std::vector<std::string> lines = linesOf(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#') continue;
        CampaignEntry e{};
        // linesOf has cut trailing blanks, so "coming" without a title does not match here and is
        // refused below.
        if (line.rfind("coming ", 0) == 0) {
            e.title = line.substr(7);
        } else if (line.find_first_of("/ \t") == std::string::npos && line[0] != '.' && line.size() > 8 &&
                   line.substr(line.size() - 8) == ".mission") {
            e.file = line;
        } else {
            message =
                "line " + std::to_string(i + 1) + ": neither a mission file of the folder nor \"coming\"";
            return false;
        }
        read.push_back(e);
    }
    entries = read;
    return true;
}

void applyCampaignProgress(const std::string& text, std::vector<CampaignEntry>& entries) {
    for (const std::string& line : linesOf(text)) {
        if (line.rfind("won ", 0) != 0) continue;
        // The search starts after "won ": in "won hill.mission 1200" the space is at 16, so the
        // name is the 12 characters from 4 and the number starts at 17.
        const size_t space = line.find(' ', 4);
        if (space == std::string::npos) continue;
        const std::string file = line.substr(4, space - 4);
        char* end = nullptr;
        const long ticks = std::strtol(line.c_str() + space + 1, &end, 10);
        // Text after the number fails the first test, and a line without digits reads as 0 and
        // fails the second. The upper bound is checked before the value is narrowed to int32_t.
        if (*end != 0 || ticks <= 0 || ticks > maxReplayTicks) continue;
        for (CampaignEntry& e : entries)
            if (!e.file.empty() && e.file == file && (e.bestTicks == 0 || ticks < e.bestTicks))
                e.bestTicks = (int32_t)ticks;
    }
}

// The text is rebuilt from the entries alone, so a win for a mission the index does not name is
// not carried into the next write.
std::string campaignProgressText(const std::vector<CampaignEntry>& entries) {
    std::string text = "# namehere campaign progress: won MISSION-FILE FEWEST-TICKS\n";
    for (const CampaignEntry& e : entries)
        if (!e.file.empty() && e.bestTicks > 0)
            text += "won " + e.file + " " + std::to_string(e.bestTicks) + "\n";
    return text;
}

// `index` must be below entries.size(); it is not checked. Won is tested before the lock, so a won
// mission stays playable even when the one before it is not won.
MissionEntryState missionEntryState(const std::vector<CampaignEntry>& entries, size_t index) {
    const CampaignEntry& e = entries[index];
    if (e.file.empty() || !e.readable) return MissionEntryState::Coming;
    if (e.bestTicks > 0) return MissionEntryState::Won;
    // Open when no playable entry comes before it, or the playable one just before it is won.
    for (size_t k = index; k-- > 0;)
        if (!entries[k].file.empty() && entries[k].readable)
            return entries[k].bestTicks > 0 ? MissionEntryState::Open : MissionEntryState::Locked;
    return MissionEntryState::Open;
}

// Item i of the menu is entry i of the campaign, and "Back" has the index entries.size(); an added
// or omitted item would shift the choice.
MenuList campaignMenuList(const Campaign& campaign) {
    MenuList list{{"Campaign"}, campaign.trouble};
    for (size_t i = 0; i < campaign.entries.size(); ++i) {
        const CampaignEntry& e = campaign.entries[i];
        std::string item = std::to_string(i + 1) + ". " + e.title;
        switch (missionEntryState(campaign.entries, i)) {
        case MissionEntryState::Won:
            item += " - won in " + gameTimeText(e.bestTicks * tickMs);
            break;
        case MissionEntryState::Locked:
            item += " - locked";
            break;
        case MissionEntryState::Coming:
            item += " - coming";
            break;
        case MissionEntryState::Open:
            break;
        }
        list.entries.push_back(item);
    }
    list.entries.push_back("Back");
    return list;
}

void loadCampaign(Campaign& campaign, const std::string& missionsFolder, const std::string& progressPath) {
    campaign.entries.clear();
    campaign.trouble.clear();
    campaign.missionsFolder = missionsFolder;
    campaign.progressPath = progressPath;
    std::string text, message;
    bool missing = false;
    const std::string indexPath = missionsFolder + "/" + campaignIndexName;
    // Parsing runs only after a successful read. On either fault the entries stay empty, as they
    // were cleared above and the parser leaves them alone.
    if (!readText(indexPath, maxMissionFileBytes, text, missing, message) ||
        !parseCampaignIndex(text, campaign.entries, message)) {
        campaign.trouble = missing ? "no campaign: " + indexPath + " is missing" : "no campaign: " + message;
        return;
    }
    for (CampaignEntry& e : campaign.entries) {
        if (e.file.empty()) continue;
        if (readMissionFile(missionsFolder + "/" + e.file, e.mission, message)) {
            e.readable = -1;
            e.title = e.mission.title;
        } else {
            // The mission's own title is not to be had, so the file name stands in for it and
            // shows which file is at fault.
            e.title = e.file;
            campaign.trouble = message; // the entry shows as coming; the last fault is told
        }
    }
    // Progress comes last because it is matched against the entries read above.
    if (progressPath.empty()) return;
    if (readText(progressPath, 1 << 16, text, missing, message))
        applyCampaignProgress(text, campaign.entries);
    else if (!missing)
        campaign.trouble = message;
}

void noteMissionWon(Game& game, int32_t index, int32_t ticks) {
    Campaign& c = game.campaign;
    // Also turns away -1, the value of `playing` outside a mission.
    if (index < 0 || index >= (int32_t)c.entries.size()) return;
    CampaignEntry& e = c.entries[(size_t)index];
    // An equal time is not written again: with a best of 1200 ticks, 1200 and 1300 return here and
    // 1100 goes on.
    if (e.bestTicks > 0 && e.bestTicks <= ticks) return;
    // Set before the write, so the win counts in this campaign even if the file cannot be kept.
    e.bestTicks = ticks;
    if (c.progressPath.empty()) return;
    const std::string text = campaignProgressText(c.entries);
    std::string message;
    const std::string folder = c.progressPath.substr(0, c.progressPath.rfind('/'));
    // The folder is made first, since a first win may come before it exists.
    if (!makeFolders(folder, message) ||
        !writeFileAtomically(c.progressPath, (const uint8_t*)text.data(), text.size(), message)) {
        c.trouble = "the campaign's progress is not kept: " + message;
        game.files.notice = "Progress not kept";
        game.files.noticeAtMs = game.clock.viewMs;
    }
}

std::string missionHudText(const Campaign& campaign, const MissionPlay& play, int32_t viewMs) {
    // As an unsigned number, a view time before messageAtMs becomes huge and hides the message.
    // One shown at 5000 is seen at 14999 and gone at 15000.
    const bool showing =
        campaign.message >= 0 && (uint32_t)(viewMs - campaign.messageAtMs) < (uint32_t)missionMessageShownMs;
    return objectivesText(play, showing ? campaign.message : -1);
}
