// app/campaign.h — the campaign: its missions in their order (missions/campaign.txt beside the art), the
// player's progress through them (campaign.txt in the game's data folder), the Campaign menu, and the
// mission being played: its messages, its objectives on the HUD and its result screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/commands.h"
#include "sim/mission_start.h"
#include "ui/menu.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr const char* missionsFolderName = "missions"; // in the working directory, beside Terrain.png
constexpr const char* campaignIndexName = "campaign.txt";
constexpr const char* campaignProgressName = "campaign.txt"; // in the data folder, beside saves/
constexpr int32_t missionMessageShownMs = 10000; // how long a mission's message stays under the HUD text

enum class MissionEntryState { Locked, Open, Won, Coming };

struct CampaignEntry {
    std::string file;          // the mission's file name in the missions folder; empty for a coming one
    std::string title;         // the mission's own, or the coming one's from the index
    MissionDefinition mission; // as read; valid when readable
    int32_t readable;          // truth value: the file was read without fault
    int32_t bestTicks;         // the fewest ticks a win took; 0 while never won
};

// Made when the Campaign menu opens (read again each time) and kept for the match it starts.
struct Campaign {
    std::vector<CampaignEntry> entries; // in the campaign's order
    std::string missionsFolder;         // where the index and the missions were read
    std::string progressPath;           // the progress file; empty when the game has no data folder
    std::string trouble;                // the last fault met reading or writing, for the menu's note
    int32_t playing = -1;               // the entry being played; -1 outside a mission
    int32_t message = -1;               // the mission's message shown last; -1 for none
    int32_t messageAtMs = 0;            // view time it was shown at
    uint64_t knownSumSeen = 0;          // the known world's sum when the world mesh was last marked stale
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The index's entries: one mission file name per line, or "coming TITLE"; '#' lines and blank ones
// skipped. False with "line N: ..." for a name that would leave the folder or a line of another kind.
bool parseCampaignIndex(const std::string& text, std::vector<CampaignEntry>& entries, std::string& message);

// Takes the progress file's "won FILE TICKS" lines into the entries of those files (the fewest ticks
// stand); lines that are not such, or name no entry, are skipped: a damaged file loses no other line.
void applyCampaignProgress(const std::string& text, std::vector<CampaignEntry>& entries);

// The progress file's text for the entries won.
std::string campaignProgressText(const std::vector<CampaignEntry>& entries);

// Coming for a coming entry or one whose file could not be read; else Won once won, Open for the first
// playable entry and for the one after a won entry, Locked for the rest.
MissionEntryState missionEntryState(const std::vector<CampaignEntry>& entries, size_t index);

// The menu: "Campaign", then per entry its number, title and state ("won in 1:23", "locked",
// "coming"), then "Back"; the trouble as its note.
MenuList campaignMenuList(const Campaign& campaign);

// Reads the index, every mission it names and the progress into `campaign`. Faults go into its trouble.
void loadCampaign(Campaign& campaign, const std::string& missionsFolder, const std::string& progressPath);

// Notes a win of entry `index` in `ticks` ticks and writes the progress file atomically when it is the
// best; a write that fails is told in the campaign's trouble and the game's notice.
void noteMissionWon(Game& game, int32_t index, int32_t ticks);

// The objectives the HUD lists under its text (objectivesText), with the mission's last message for
// missionMessageShownMs of view time after it was shown.
std::string missionHudText(const Campaign& campaign, const MissionPlay& play, int32_t viewMs);

// Draws, in the view box's coordinates with the camera loaded, a yellow frame two cells tall over every
// place a rule still waits for the player's units to enter, standing on the ground the player knows
// there. Leaves the depth test on.
void drawMissionPlaces(const Game& game);

// The Campaign menu, then the chosen mission's briefing ("Play" / "Back"), until a mission is chosen
// (true: campaign.playing names it) or "Back" (false). A closed window sets quitRequested.
bool runCampaignMenu(Game& game);

// Makes the match of campaign.playing in the game: the mission's world, units and rules, the minimap,
// the view over the player's first unit, the clock and the replay from its start. False with a message
// when the mission cannot be started (then nothing of a match is left to play).
bool startCampaignMission(Game& game, std::string& message);

// The mission's events of a tick: a message shown is kept for the HUD; a known world changed by a
// rule marks the world mesh stale.
void takeMissionEvents(Game& game, const std::vector<SimEvent>& events);

// Once the mission is won or lost: notes a win, then the result screen ("Next Mission" or "Try Again",
// and "Quit"), and the next or the same mission started anew. Nothing outside a mission or while playing.
void showMissionResultWhenDone(Game& game);
