// app/startup.cpp — start-up and game set-up, in the order everything later relies on.
#include "app/startup.h"

#include <SDL.h>
#include <cstdlib>

#include "app/camera.h"
#include "app/clock.h"
#include "app/main_loop.h"
#include "app/video.h"
#include "app/view.h"
#include "world/grid.h"

void startUp() {
    if (SDL_Init(sdlInitFlags) != 0) std::exit(1);
    screenWidth = 800;
    screenHeight = 600;
    initVideo();
    worldSizeX = 1024;
    worldSizeZ = 1024;
    worldHeight = 40;
}

void setUpGame() {
    setCameraStartPose(camera);
    viewOrigin = Vector3(480, 11, 480);
    viewBox.min = viewOrigin;
    viewBox.max = Vector3(480 + 63, 11 + 20, 480 + 63);
    clockStart();
    gameStarted = -1;
}

int runProgram() {
    startUp();
    setUpGame();
    runFrameLoop();
    SDL_Quit();
    return 0;
}
