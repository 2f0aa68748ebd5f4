// app/menus.cpp — what the main, options and graphics menus hold and what choosing their items does.
#include "app/menus.h"

#include <SDL.h>
#include <cstdlib>

#include "app/main_loop.h"
#include "app/video.h"
#include "app/view.h"
#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

MenuList mainMenuList;

namespace {

enum MainItem { mainNew = 1, mainOptions = 5, mainQuit = 6 };
enum OptionsItem { optionsGraphics = 1, optionsBack = 6, optionsQuit = 7 };
enum GraphicsItem {
    graphicsSwapControl = 1,
    graphicsTerrain,
    graphicsFog,
    graphicsFullScreen,
    graphicsInversion,
    graphicsBack
};

const char* label(int32_t setting, const char* whenOff, const char* whenOn) {
    return setting ? whenOn : whenOff;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------------------------------

MenuList optionsMenuList() {
    const std::string note(1, '\x0E'); // the music-note glyph
    return MenuList{
        {"Options", "Graphics", "Gameplay", "Key Mapping", note + "Sound" + note, "Layout", "Back", "Quit"}};
}

MenuList graphicsMenuList() {
    return MenuList{{"Graphics", label(swapControl, "Fastest FPS", "Frame/Refresh Synch"),
                     label(worldMesh.smoothTerrain, "Blocky Terrain", "Smooth Terrain"),
                     label(worldMesh.hideFog, "Show Fog of War", "Hide Fog of War"),
                     label(fullScreen, "Windowed", "Full Screen"), label(invertColours, "Pretty", "Ugly"),
                     "Back"}};
}

// ---------------------------------------------------------------------------------------------------
// Choices
// ---------------------------------------------------------------------------------------------------

namespace {

// Before the window goes, waits briefly for the release of the key or button that made the choice and
// drops it, so the new window does not start with it. It sleeps while waiting and gives up after half a
// second, so nothing spins or hangs; a close request among the events (the one awaited or any queued
// behind it, which SDL_Quit would otherwise throw away) is kept: it sets quitRequested.
void drainBeforeRestart() {
    SDL_Event event = {}; // SDL_NOEVENT when nothing comes
    for (int waited = 0; waited < 500 && !SDL_PollEvent(&event); waited += 10) SDL_Delay(10);
    do {
        if (event.type == SDL_QUIT) quitRequested = -1;
    } while (SDL_PollEvent(&event));
}

void rebuildIfPlaying() {
    if (gameStarted) rebuildWorldMesh(worldMesh, viewBox.min, viewBox.max);
}

} // namespace

void applyGraphicsChoice(int32_t item) {
    switch (item) {
    case graphicsSwapControl:
        swapControl = swapControl ? 0 : 1;
        initVideo(); // the attribute takes effect only with a new mode
        break;
    case graphicsTerrain:
        worldMesh.smoothTerrain = ~worldMesh.smoothTerrain;
        rebuildIfPlaying();
        break;
    case graphicsFog:
        worldMesh.hideFog = ~worldMesh.hideFog;
        rebuildIfPlaying();
        break;
    case graphicsFullScreen:
        drainBeforeRestart();
        if (!quitRequested) toggleFullScreen();
        break;
    case graphicsInversion:
        invertColours = ~invertColours;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------------------------------

// The graphics lists are built for each showing, so every label tells the state it is in now.
static void runGraphicsMenu() {
    int32_t sub = 1;
    for (;;) {
        sub = runMenu(graphicsMenuList(), sub);
        if (sub == -1) {
            quitRequested = -1;
            return;
        }
        if (sub == graphicsBack) return;
        applyGraphicsChoice(sub);
    }
}

void runOptionsMenu() {
    int32_t main = 1;
    for (;;) {
        main = runMenu(optionsMenuList(), main);
        if (main == optionsGraphics) runGraphicsMenu();
        if (main == optionsQuit || main == -1 || quitRequested) {
            quitRequested = -1;
            return;
        }
        if (main == optionsBack) return;
    }
}

bool chooseFromMainMenu() {
    if (mainMenuList.entries.empty())
        mainMenuList = MenuList{{"~NameHere~", "New", "Load", "Multiplayer", "Campaign", "Options", "Quit"}};
    int32_t current = 1;
    for (;;) {
        current = runMenu(mainMenuList, current);
        if (current == mainOptions) runOptionsMenu();
        if (current == mainQuit || current == -1 || quitRequested) return false;
        if (current == mainNew) return true;
    }
}

void runMainMenu() {
    if (chooseFromMainMenu()) return;
    SDL_Quit();
    std::exit(0);
}

void releaseMainMenu() { mainMenuList = MenuList(); }
