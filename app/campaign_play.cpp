// app/campaign_play.cpp — the Campaign menu, a mission's match started, its messages and its result.
#include <cstdio>

#include "app/campaign.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/menu_loop.h"
#include "app/view.h"
#include "audio/game_audio.h"
#include "render/camera.h"
#include "saves/save_slots.h"
#include "sim/simulation.h"
#include "world/minimap.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

namespace {

// The data folder is the saves folder's parent; a game with no saves folder keeps no progress.
std::string progressPathOf(const Game& game) {
    // The last slash splits off the saves folder's own name, so "data/saves" gives "data/" and the
    // progress name. The saves path must not end in a slash, or the file would land inside the
    // saves folder. Without any slash the path is empty.
    const std::string& saves = game.files.savesFolder;
    const size_t slash = saves.rfind('/');
    return slash == std::string::npos ? "" : saves.substr(0, slash) + "/" + campaignProgressName;
}

// The title takes entry 0, so Play is 1 and Back is 2; runCampaignMenu tests for these numbers.
MenuList briefingList(const CampaignEntry& e) {
    std::string text = e.mission.briefing;
    for (char& c : text)
        if (c == '\n') c = ' ';
    MenuList list{{e.title, "Play", "Back"}, text};
    list.escapeChooses = -1;
    return list;
}

} // namespace

// Returns true only when Play was chosen, with c.playing already set to the mission's index. False
// means Back or quitting, and run.quitRequested tells the two apart.
bool runCampaignMenu(Game& game) {
    Campaign& c = game.campaign;
    loadCampaign(c, missionsFolderName, progressPathOf(game));
    int32_t current = 1;
    for (;;) {
        // Built anew on every round, because the rounds below change c.trouble.
        const MenuList list = campaignMenuList(c);
        current = runMenu(game, list, current);
        if (current == -1) {
            game.run.quitRequested = -1;
            return false;
        }
        // Entry 0 is the title and Back is last, so with three missions Back is 4, and choices 1
        // to 3 become indexes 0 to 2.
        if (current == (int32_t)list.entries.size() - 1) return false; // Back
        const size_t index = (size_t)current - 1;
        const MissionEntryState state = missionEntryState(c.entries, index);
        if (state == MissionEntryState::Coming) {
            c.trouble = "\"" + c.entries[index].title + "\" is still being made";
            continue;
        }
        if (state == MissionEntryState::Locked) {
            c.trouble = "\"" + c.entries[index].title + "\" opens when the mission before it is won";
            continue;
        }
        c.trouble.clear();
        // Back (2) matches neither test below, so the loop shows the mission list again with
        // current still on this mission.
        const int32_t play = runMenu(game, briefingList(c.entries[index]), 1);
        if (play == -1) {
            game.run.quitRequested = -1;
            return false;
        }
        if (play == 1) {
            c.playing = (int32_t)index;
            return true;
        }
    }
}

// The view is put where a new game's stands to its first unit: 24 cells to its left, 40 in front.
bool startCampaignMission(Game& game, std::string& message) {
    Campaign& c = game.campaign;
    if (c.playing < 0 || c.playing >= (int32_t)c.entries.size()) return false;
    const MissionDefinition& mission = c.entries[(size_t)c.playing].mission;
    // This comes before the rest is reset: a failed start leaves the minimap, view, orders and
    // clock alone, and what follows reads the world and roster it made.
    if (!startMission(game.sim, mission, message)) return false;
    buildMinimap(game.minimap.image, game.minimap.lowDetailTerrain, game.sim.world, minimapScale);
    clearSelection(game.view.selection);
    initOrders(game.orders);
    game.commands.clear();
    game.tickHashes.clear();
    // Units are counted from slot 1, so last below 1 means an empty roster. The fixed cell then
    // stands in, which puts the view origin at x 488, z 472.
    const Cell first = game.sim.roster.last >= 1 ? game.sim.roster.slots[1].position : Cell(512, 20, 512);
    initCamera(game.view.camera); // the start pose turns the camera from where it stands
    setCameraStartPose(game.view.camera);
    game.view.viewOrigin = Vector3((float)(first.x - 24), 11, (float)(first.z - 40));
    // The box follows from the origin, and it must be brought inside the world before the mesh is
    // built from it.
    game.view.viewBox = viewBoxAt(game.view.viewOrigin);
    keepViewBoxInWorld(game);
    rebuildViewMesh(game);
    game.run.lastMeshBuildMs = game.clock.viewMs;
    game.run.worldMeshDirty = 0;
    clockStart(game.clock);
    // A mission's match is not recorded: its start is the mission's, which the replays folder's
    // verification does not make. Its solution replays are written with tools/record_mission.
    game.replay.recording = 0;
    // Clears the message of the match before. Taking the sum now keeps the starting world from
    // counting as a reveal in the first takeMissionEvents.
    c.message = -1;
    c.knownSumSeen = game.sim.world.knownSum;
    return true;
}

// A rule's reveal changes the known world without an event of its own: its sum tells.
void takeMissionEvents(Game& game, const std::vector<SimEvent>& events) {
    // The sum is stored as soon as it differs, so one reveal asks for one mesh rebuild and draw,
    // not one each call. Outside a campaign, playing is negative and nothing is compared.
    if (game.campaign.playing >= 0 && game.sim.world.knownSum != game.campaign.knownSumSeen) {
        game.campaign.knownSumSeen = game.sim.world.knownSum;
        game.run.worldMeshDirty = game.pacing.drawDue = -1;
    }
    for (const SimEvent& e : events)
        if (e.kind == SimEventKind::MessageShown) {
            // When several messages arrive together the last one stays. It is stamped in view
            // time, which runs on through a pause.
            game.campaign.message = e.command;
            game.campaign.messageAtMs = game.clock.viewMs;
        }
}

// Does nothing until a campaign match has an outcome. It then runs the result menu to its end, and
// either asks to quit or starts a match in the same game record.
void showMissionResultWhenDone(Game& game) {
    Campaign& c = game.campaign;
    const MissionProgress& p = game.sim.mission.progress;
    if (c.playing < 0 || !p.active || p.outcome == MissionOutcome::Playing) return;
    const bool won = p.outcome == MissionOutcome::Won;
    if (won) noteMissionWon(game, c.playing, p.endTick);
    int32_t next = -1;
    if (won) {
        // Takes the first later mission that is not Coming. If mission 0 is won and 1 is still
        // Coming, 2 is offered; with none left, next stays -1 and the entry is left out.
        for (size_t k = (size_t)c.playing + 1; k < c.entries.size() && next < 0; ++k)
            if (missionEntryState(c.entries, k) != MissionEntryState::Coming) next = (int32_t)k;
    }
    const std::string title = c.entries[(size_t)c.playing].title;
    MenuList list{{won ? "Mission Won" : "Mission Lost"},
                  title + (won ? ": won in " + gameTimeText(p.endTick * tickMs) : ": lost")};
    // Pushed first, so it becomes entry 1, the one handed to runMenu. The other entries shift with
    // it (Quit is 3 here, 2 without it), which is why the choice is compared by its text.
    if (won && next >= 0) list.entries.push_back("Next Mission");
    list.entries.push_back(won ? "Play Again" : "Try Again");
    list.entries.push_back("Quit");
    const int32_t chosen = runMenu(game, list, 1);
    audioMenuClosed();
    if (chosen == -1 || list.entries[(size_t)chosen] == "Quit") {
        game.run.quitRequested = -1;
        return;
    }
    // Playing again leaves c.playing as it is, so the same mission starts from its beginning.
    if (list.entries[(size_t)chosen] == "Next Mission") c.playing = next;
    std::string message;
    // The finished match is not gone back to when a start fails: the reason goes to stderr and the
    // program is asked to quit.
    if (!startCampaignMission(game, message)) {
        std::fprintf(stderr, "namehere: cannot start the mission: %s\n", message.c_str());
        game.run.quitRequested = -1;
    }
}
