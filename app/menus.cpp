// app/menus.cpp — what the main, options and graphics menus hold and what choosing their items does.
#include "app/menus.h"

#include <SDL.h>
#include <cstdlib>

#include "app/campaign.h"
#include "app/file_menus.h"
#include "app/game_sounds.h"
#include "app/game_state.h"
#include "app/menu_loop.h"
#include "app/multiplayer_menu.h"
#include "app/save_game.h"
#include "app/settings_store.h"
#include "app/video.h"
#include "audio/game_audio.h"

namespace {

enum MainItem {
    mainNew = 1,
    mainLoad = 2,
    mainMultiplayer = 3,
    mainCampaign = 4,
    mainOptions = 5,
    mainQuit = 6
};
enum OptionsItem { optionsGraphics = 1, optionsKeyMapping = 3, optionsSound = 4, optionsBack = 6, optionsQuit = 7 };
enum GraphicsItem {
    graphicsSwapControl = 1,
    graphicsTerrain,
    graphicsFog,
    graphicsFullScreen,
    graphicsInversion,
    graphicsFrameCap,
    graphicsBack
};

const char* label(int32_t setting, const char* whenOff, const char* whenOn) {
    return setting ? whenOn : whenOff;
}

// A cap other than the display's rate comes from a settings file only.
std::string frameCapLabel(int32_t frameCap) {
    if (frameCap == 0) return "Frames at Display Rate";
    return frameCap < 0 ? "Unlimited Frames" : "Frames Capped at " + std::to_string(frameCap);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------------------------------

MenuList mainMenuList() {
    return MenuList{{"~NameHere~", "New", "Load", "Multiplayer", "Campaign", "Options", "Quit"}};
}

MenuList optionsMenuList() {
    const std::string note(1, '\x0E'); // the music-note glyph
    return MenuList{
        {"Options", "Graphics", "Gameplay", "Key Mapping", note + "Sound" + note, "Layout", "Back", "Quit"}};
}

MenuList graphicsMenuList(const Settings& s) {
    return MenuList{{"Graphics", label(s.swapControl, "Fastest FPS", "Frame/Refresh Synch"),
                     label(s.smoothTerrain, "Blocky Terrain", "Smooth Terrain"),
                     label(s.hideFog, "Show Fog of War", "Hide Fog of War"),
                     label(s.fullScreen, "Windowed", "Full Screen"), label(s.invertColours, "Pretty", "Ugly"),
                     frameCapLabel(s.frameCap), "Back"}};
}

MenuList withTrouble(const Game& game, MenuList list) {
    list.note = game.files.menuMessage;
    return list;
}

// ---------------------------------------------------------------------------------------------------
// Choices
// ---------------------------------------------------------------------------------------------------

namespace {

// Before the window goes, waits briefly for the release of the key or button that made the choice and
// drops it, so the new window does not start with it. It sleeps while waiting and gives up after half a
// second, so nothing spins or hangs; a close request among the events (the one awaited or any queued
// behind it, which SDL_Quit would otherwise throw away) is kept: it sets quitRequested.
void drainBeforeRestart(RunFlags& run) {
    SDL_Event event = {}; // SDL_NOEVENT when nothing comes
    for (int waited = 0; waited < 500 && !SDL_PollEvent(&event); waited += 10) SDL_Delay(10);
    do {
        if (event.type == SDL_QUIT) run.quitRequested = -1;
    } while (SDL_PollEvent(&event));
}

void rebuildIfPlaying(Game& game) {
    if (game.run.gameStarted) rebuildViewMesh(game);
}

} // namespace

void applyGraphicsChoice(Game& game, int32_t item) {
    Settings& s = game.settings;
    switch (item) {
    case graphicsSwapControl:
        s.swapControl = s.swapControl ? 0 : 1;
        initVideo(game); // the attribute takes effect only with a new mode
        break;
    case graphicsTerrain:
        s.smoothTerrain = ~s.smoothTerrain;
        rebuildIfPlaying(game);
        break;
    case graphicsFog:
        s.hideFog = ~s.hideFog;
        rebuildIfPlaying(game);
        break;
    case graphicsFullScreen:
        drainBeforeRestart(game.run);
        if (!game.run.quitRequested) toggleFullScreen(game);
        break;
    case graphicsInversion:
        s.invertColours = ~s.invertColours;
        break;
    case graphicsFrameCap: // unlimited is for measuring; a file's own cap goes back to the display's
        s.frameCap = s.frameCap == 0 ? -1 : 0;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------------------------------

// The graphics lists are built for each showing, so every label tells the state it is in now.
static void runGraphicsMenu(Game& game) {
    int32_t sub = 1;
    for (;;) {
        sub = runMenu(game, withTrouble(game, graphicsMenuList(game.settings)), sub);
        if (sub == -1) {
            game.run.quitRequested = -1;
            return;
        }
        if (sub == graphicsBack) return;
        applyGraphicsChoice(game, sub);
        keepSettings(game);
    }
}

MenuList quickLoadQuestion(const SaveListing& quickSave) {
    MenuList list{{"Quick Load", "Load (Return)", "Keep Playing (Escape)"},
                  "Load the quick save of " + saveDateText(quickSave.summary.savedAtSeconds) +
                      ", game time " + gameTimeText(quickSave.summary.gameTimeMs) + "?"};
    list.escapeChooses = -1;
    return list;
}

// The headers are read for the question only; the load that follows reads and checks the whole file.
// The clock is the caller's: it resumes after the menu whatever was chosen.
bool confirmQuickLoad(Game& game) {
    if (game.files.savesFolder.empty()) return true;
    collectSaveWrite(game, true); // a quick save still being written is the one to name
    for (const SaveListing& save : listSaves(game.files.savesFolder)) {
        if (save.name != quicksaveName || !save.message.empty()) continue;
        const int32_t chosen = runMenu(game, quickLoadQuestion(save), 1); // -1 for a closed window
        audioMenuClosed();
        return chosen == 1;
    }
    return true;
}

// A save, load or settings write that went wrong since the last menu is told under the title.
void runOptionsMenu(Game& game) {
    int32_t main = 1;
    for (;;) {
        main = runMenu(game, withTrouble(game, optionsMenuList()), main);
        if (main == optionsGraphics) runGraphicsMenu(game);
        if (main == optionsKeyMapping) runKeyMappingMenu(game);
        if (main == optionsSound) runSoundMenu(game);
        keepSettings(game); // whatever a sub-menu changed
        if (main == optionsQuit || main == -1 || game.run.quitRequested) {
            game.run.quitRequested = -1;
            return;
        }
        if (main == optionsBack) return;
    }
}

// The main list is built for each showing, so that a trouble met in "Load" or the options shows in it.
bool chooseFromMainMenu(Game& game, NetRequest& request) {
    int32_t current = 1;
    for (;;) {
        current = runMenu(game, withTrouble(game, mainMenuList()), current);
        if (current == mainOptions) runOptionsMenu(game);
        if (current == mainQuit || current == -1 || game.run.quitRequested) return false;
        if (current == mainNew) return true;
        if (current == mainMultiplayer && runMultiplayerMenu(game, request)) return true;
        if (current == mainLoad && runLoadMenu(game)) return true;
        if (current == mainCampaign && runCampaignMenu(game)) return true;
        if (game.run.quitRequested) return false;
    }
}
