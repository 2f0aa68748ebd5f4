// app/startup.cpp — start-up and game set-up, in the order everything later relies on.
#include "app/startup.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

#include "app/ending_guard.h"
#include "app/fatal_errors.h"
#include "app/game_sounds.h"
#include "app/game_state.h"
#include "app/main_loop.h"
#include "app/menu_loop.h"
#include "app/menus.h"
#include "app/replay_playback.h"
#include "app/replay_recording.h"
#include "app/save_game.h"
#include "app/settings_store.h"
#include "app/video.h"
#include "render/camera.h"
#include "sim/exploration.h"
#include "sim/grid.h"
#include "sim/simulation.h"
#include "sim/terrain.h"
#include "sim/unit.h"
#include "sim/vision.h"
#include "units/unit_meshes.h"
#include "world/minimap.h"

// Where a new game's view box starts: its min corner, over the explored region around the world's centre.
static const Vector3 startViewOrigin(480, 11, 480);

void generateStartWorld(World& world) {
    world.sizeX = 1024;
    world.sizeZ = 1024;
    world.height = 40;
    generateTerrain(world, startTerrainLow, startWaterLevel, startTerrainHigh);
}

// The minimap is made between the two passes, from the revealed world before it turns to fog.
void exploreStartRegion(World& world, Minimap& minimap, VideoTextures& textures) {
    const Cell exploreFrom(512, 24, 512);
    floodReveal(world, exploreFrom, 4096);
    buildMinimap(minimap.image, minimap.lowDetailTerrain, world, minimapScale); // before the fog pass: true surfaces
    remakeMinimapTexture(textures, minimap.image);
    floodToFog(world, exploreFrom, 4096);
}

// The world is made beside the window's making and the main menu; the game takes it in setUpGame. The
// settings file is read before the first window, so its size and full screen apply to it.
void startUp(Game& game) {
    startWorldMaking(game.making, game.sim.world, game.sim.sightTree, &game.sim.pathSearch);
    readSettingsAtStart(game);
    findSavesFolder(game);
    startSdlOrExit(sdlInitFlags);
    startGameSound(game); // stderr is silenced while the device opens: the world's thread says nothing
    initVideo(game);
    game.drawWarmUpDue = -1;
}

void setUpGame(Game& game) {
    finishWorldMaking(game.making);
    worldIdentityOf(game); // taken once (by the world's maker), so that no save's frame pays for it
    game.drawWarmUpDue = 0; // the game's own frames are drawn from now on
    setCameraStartPose(game.view.camera);
    exploreStartRegion(game.sim.world, game.minimap, game.textures);
    // The units' vision goes in before the first mesh is built, so the start view shows what they see.
    setUpUnitMeshes(game.unitMeshes, game.sim.roster);
    setUpStartingUnits(game.sim.roster, game.sim.world, game.sim.sightTree);
    setUpCamps(game.sim); // beside the units, which see it go up
    game.view.viewOrigin = startViewOrigin;
    game.view.viewBox = viewBoxAt(game.view.viewOrigin);
    rebuildViewMesh(game);
    clockStart(game.clock);
    startSimulationAt(game.sim, 0);
    beginReplayAtStart(game);
    game.run.gameStarted = -1;
}

// A save chosen in "Load" replaces the new game just set up; the load draws the minimap anew of all
// the save has explored.
static void continueChosenSave(Game& game) {
    GameFiles& files = game.files;
    std::string refused;
    if (game.playback.chosen && !startReplayPlayback(game, refused)) tellSaveTrouble(game, refused);
    if (!files.startFromChosenSave) return;
    files.startFromChosenSave = 0;
    std::string message;
    if (applySavedGame(game, files.chosenSave, message))
        beginReplayFromLoad(game, std::move(files.chosenSave.fileBytes));
    else
        tellSaveTrouble(game, message);
    files.chosenSave = SavedGame{};
}

// A network match: the world first (its checksum is the handshake's), then the lobby, then the match,
// every seat's units set up alike and the replay started from that state.
static int runNetworkMatch(Game& game, const NetRequest& request) {
    finishWorldMaking(game.making);
    std::string why;
    if (!openNetPlay(game, request, why)) {
        std::fprintf(stderr, "namehere: %s\n", why.c_str());
        tellSaveTrouble(game, why); // for the main menu, when it asked
        return 1;
    }
    const bool started = runLobby(game);
    if (started && !game.run.quitRequested) {
        setUpGame(game);
        setUpNetMatch(game);
        beginReplayFromLoad(game);
        runFrameLoop(game);
        if (!game.run.leaveGame) saveOnQuit(game);
    } else if (!game.run.quitRequested && !game.netPlay.session.endReason.empty()) {
        std::fprintf(stderr, "namehere: %s\n", game.netPlay.session.endReason.c_str());
        tellSaveTrouble(game, game.netPlay.session.endReason);
    }
    endNetPlay(game);
    return started || game.run.quitRequested ? 0 : 1;
}

// A match left for the main menu: its replay is written, and everything of it goes, the world too,
// which a new start is made again from (on the helper, while the main menu shows). The program's
// records (settings, files, window, textures) stay.
void leaveMatch(Game& game) {
    writeMatchReplay(game);
    collectSaveWrite(game, true);
    resizeRoster(game.sim.roster, -1);
    destroyWorldMesh(game.worldMesh);
    freeMinimap(game.minimap);
    releasePathTables(game.sim.pathSearch);
    freeWorld(game.sim.world);
    initMatchRecords(game);
    game.campaign.playing = -1; // a mission left for the main menu is over
    game.files.nextAutosaveMs = autosaveIntervalMs;
    game.files.savedTick = 0;
    game.run.gameStarted = 0;
    game.run.leaveGame = 0;
    startWorldMaking(game.making, game.sim.world, game.sim.sightTree);
}

// The one game record of the run; everything below app/ gets what it needs of it as arguments.
int runProgram(const NetRequest& request) {
    Game game;
    initGame(game);
    catchEndingSignals(); // before SDL, which would turn SIGINT and SIGTERM into a quit without a word
    startUp(game);
    // Any way out of the main menu but "New", a load or a network lobby ends the program with status 0,
    // unless a signal ended it; "Main Menu" in the game comes back here, and so does a lobby left that
    // the main menu opened (one the command line asked for ends the program).
    NetRequest chosen = request;
    int played = 0; // the status of a network match the command line asked for
    for (bool fromCommandLine = request.role != NetRole::None;
         chosen.role != NetRole::None || chooseFromMainMenu(game, chosen); fromCommandLine = false) {
        if (chosen.role != NetRole::None) {
            const int status = runNetworkMatch(game, chosen);
            if (fromCommandLine) played = status;
            chosen = NetRequest{};
            if (game.run.leaveGame) {
                leaveMatch(game);
                continue;
            }
            if (fromCommandLine || game.run.quitRequested || game.run.gameStarted) break;
            continue;
        }
        holdMenuUntilWorldMade(game, mainMenuList(), 1); // "New" stays framed while the world is finished
        if (game.run.quitRequested) break;
        setUpGame(game);
        std::string why;
        if (game.campaign.playing >= 0 && !startCampaignMission(game, why)) {
            std::fprintf(stderr, "namehere: cannot start the mission: %s\n", why.c_str());
            tellSaveTrouble(game, "cannot start the mission: " + why);
            game.campaign.playing = -1;
            leaveMatch(game);
            continue;
        }
        if (game.campaign.playing < 0) continueChosenSave(game);
        runFrameLoop(game);
        if (!game.run.leaveGame) {
            // A mission's save would load without its rules: a mission is not saved on quit.
            if (game.campaign.playing < 0) saveOnQuit(game);
            break;
        }
        leaveMatch(game);
    }
    const int status = endingSignalStatus(game);
    stopGameSound();
    SDL_Quit();
    releaseGame(game);
    return status ? status : played;
}
