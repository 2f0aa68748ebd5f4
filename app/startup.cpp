// app/startup.cpp — start-up and game set-up, in the order everything later relies on.
#include "app/startup.h"

#include <SDL.h>
#include <cstdlib>

#include "render/camera.h"
#include "app/clock.h"
#include "app/fatal_errors.h"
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
    worldSizeX = 1024;
    worldSizeZ = 1024;
    worldHeight = 40;
    generateTerrain(14, 17, 25);
}

// The minimap is made between the two passes, from the revealed world before it turns to fog.
void exploreStartRegion() {
    const Vector3 exploreFrom(512, 24, 512);
    floodReveal(exploreFrom, 4096);
    buildMinimap(0.25f); // before the fog pass, so that explored columns show their true surface
    remakeMinimapTexture();
    floodToFog(exploreFrom, 4096);
}

void startUp() {
    startSdlOrExit(sdlInitFlags);
    screenWidth = 800;
    screenHeight = 600;
    initVideo();
    buildSightTree();
    generateStartWorld();
}

void setUpGame() {
    setCameraStartPose(camera);
    exploreStartRegion();
    // The units' vision goes in before the first mesh is built, so the start view shows what they see.
    setUpUnitMeshes();
    setUpStartingUnits();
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
