// app/main_loop.cpp — the frame loop and the event dispatch of a running game.
#include "app/main_loop.h"

#include <cmath>
#include <cstdlib>

#include "app/clock.h"
#include "app/fatal_errors.h"
#include "app/input.h"
#include "app/menus.h"
#include "app/orders.h"
#include "app/video.h"
#include "app/window_guard.h"
#include "app/view.h"
#include "app/frame.h"
#include "units/movement.h"
#include "world/world_draw.h"
#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

int32_t quitRequested = 0;
int32_t gameStarted = 0;
int32_t worldMeshDirty = 0;
int32_t lastMeshBuildMs = 0;

// ---------------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------------

void toggleFullScreen() {
    fullScreen = ~fullScreen;
    SDL_Quit();
    forgetVideoTextures(); // they went with the context
    startSdlOrExit(sdlInitFlags);
    initVideo();
}

static void handleKeyDown(const SDL_KeyboardEvent& key) {
    recordKey(key.keysym.sym, key.keysym.mod, true);
    switch (key.keysym.sym) {
    case SDLK_RETURN:
        if (keyModifiers & altMask) {
            toggleFullScreen();
            clockResume(); // re-creating the window is no game time
        }
        break;
    case SDLK_ESCAPE: // not under any modifier, lock keys included
        if (keyModifiers == 0) {
            runOptionsMenu();
            clockResume(); // the time in the menu is no game time
        }
        break;
    case SDLK_UP: // during a drag: the cursor layer one up
        if (dragStart.x != -1) hoveredCell.y = std::floor(hoveredCell.y) + 1;
        break;
    case SDLK_DOWN: // during a drag: a value whose floor is the layer below
        if (dragStart.x != -1) hoveredCell.y = std::floor(hoveredCell.y) - 0.001f;
        break;
    default:
        break;
    }
    viewOrigin = floorOf(viewOrigin);
}

static void handleKeyUp(const SDL_KeyboardEvent& key) {
    recordKey(key.keysym.sym, key.keysym.mod, false);
    viewOrigin = floorOf(viewOrigin);
    hoveredCell.y = std::floor(hoveredCell.y);
}

void handleGameEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        handleKeyDown(event.key);
        break;
    case SDL_KEYUP:
        handleKeyUp(event.key);
        break;
    case SDL_MOUSEMOTION:
        mouseX = event.motion.x;
        mouseY = event.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
        onMouseButtonDown(event.button.button);
        break;
    case SDL_MOUSEBUTTONUP:
        onMouseButtonUp(event.button.button);
        break;
    case SDL_QUIT:
        quitRequested = -1;
        break;
    case SDL_VIDEORESIZE:
        screenWidth = event.resize.w;
        screenHeight = event.resize.h;
        initVideo();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Frame loop
// ---------------------------------------------------------------------------------------------------

// Unsigned: however long the world went without a rebuild, even past 2^31 ms, the next request is due,
// and game time never goes back, so no negative difference is to be honoured.
bool meshRebuildDue() {
    return worldMeshDirty && (uint32_t)gameMsBetween(lastMeshBuildMs, frameClock.nowMs) >= 30;
}

// Every pending event is handled before the camera update, so each frame sees all input since the last.
// A rebuild comes after the water animation, so the frame drawn right after one shows its water unshifted.
void runFrame() {
    if (windowWithinGl()) { // checked again right before drawing, since X resizes at any time
        drawFrame();
        swapWindowBuffers();
    }
    clockTick(0);
    animateWater(worldMesh, frameClock.nowMs);

    SDL_Event event;
    while (SDL_PollEvent(&event)) handleGameEvent(event);

    updateCameraAndView();
    worldMeshDirty |= stepUnits(frameClock.nowMs); // moved vision changes the known world

    if (meshRebuildDue()) {
        rebuildWorldMesh(worldMesh, viewBox.min, viewBox.max);
        lastMeshBuildMs = frameClock.nowMs;
        worldMeshDirty = 0;
    }
}

void runFrameLoop() {
    while (!quitRequested) runFrame();
}
