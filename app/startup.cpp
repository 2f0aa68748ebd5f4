// app/startup.cpp — start-up and game set-up, in the order everything later relies on.
#include "app/startup.h"

#include <SDL.h>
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
    startWorldMaking(game.making, game.sim.world, game.sim.sightTree);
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

// The one game record of the run; everything below app/ gets what it needs of it as arguments.
int runProgram() {
    Game game;
    initGame(game);
    catchEndingSignals(); // before SDL, which would turn SIGINT and SIGTERM into a quit without a word
    startUp(game);
    // Any way out of the main menu but "New" ends the program with status 0, unless a signal ended it.
    if (chooseFromMainMenu(game)) {
        holdMenuUntilWorldMade(game, mainMenuList(), 1); // "New" stays framed while the world is finished
        if (!game.run.quitRequested) {
            setUpGame(game);
            continueChosenSave(game);
            runFrameLoop(game);
            saveOnQuit(game);
        }
    }
    const int status = endingSignalStatus(game);
    stopGameSound();
    SDL_Quit();
    releaseGame(game);
    return status;
}
