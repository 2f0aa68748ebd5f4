// app/startup.cpp — start-up and game set-up, in the order everything later relies on.
#include "app/startup.h"

#include <SDL.h>
#include <cstdlib>

#include "render/camera.h"
#include "app/clock.h"
#include "app/game_world.h"
#include "app/main_loop.h"
#include "app/menus.h"
#include "app/video.h"
#include "app/view.h"
#include "units/unit.h"
#include "world/exploration.h"
#include "world/grid.h"
#include "world/minimap.h"
#include "world/terrain.h"
#include "world/vision.h"
#include "world/world_mesh.h"

void generateStartWorld() {
    gameWorld.sizeX = 1024;
    gameWorld.sizeZ = 1024;
    gameWorld.height = 40;
    generateTerrain(gameWorld, 14, 17, 25);
    showWorldToMesh(gameWorld);
}

// The minimap is made between the two passes, from the revealed world before it turns to fog.
void exploreStartRegion() {
    const Vector3 exploreFrom(512, 24, 512);
    floodReveal(gameWorld, exploreFrom, 4096);
    buildMinimap(minimapImage, lowDetailTerrain, gameWorld, 0.25f); // before the fog pass: true surfaces
    remakeMinimapTexture();
    floodToFog(gameWorld, exploreFrom, 4096);
}

void startUp() {
    if (SDL_Init(sdlInitFlags) != 0) std::exit(1);
    screenWidth = 800;
    screenHeight = 600;
    initVideo();
    buildSightTree(sightTree);
    generateStartWorld();
}

void setUpGame() {
    setCameraStartPose(camera);
    exploreStartRegion();
    // The units' vision goes in before the first mesh is built, so the start view shows what they see.
    setUpUnitMeshes();
    setUpStartingUnits(gameWorld, sightTree);
    viewOrigin = Vector3(480, 11, 480);
    viewBox.min = viewOrigin;
    viewBox.max = Vector3(480 + 63, 11 + 20, 480 + 63);
    rebuildWorldMesh(worldMesh, viewBox.min, viewBox.max);
    clockStart();
    gameStarted = -1;
}

int runProgram() {
    startUp();
    runMainMenu(); // returns only for "New"; any other way out ends the program with status 0
    setUpGame();
    runFrameLoop();
    SDL_Quit();
    releaseMainMenu();
    return 0;
}
