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
#include "app/replay_recording.h"
#include "app/save_game.h"
#include "app/settings_store.h"
#include "app/video.h"
#include "audio/game_audio.h"
#include "world/minimap.h"

namespace {

enum MainItem { mainNew = 1, mainLoad, mainMultiplayer, mainCampaign, mainOptions, mainQuit };
enum OptionsItem {
    optionsGraphics = 1,
    optionsGameplay,
    optionsKeyMapping,
    optionsSound,
    optionsLayout,
    optionsBack,
    optionsQuit
};
enum GameItem { gameResume = 1, gameSave, gameLoad, gameOptions, gameMainMenu, gameQuit };
enum LayoutItem { layoutScale = 1, layoutCorner, layoutBack };

// The scales in their order, in percent, and the corners in settings.ini's order, as the menu names them.
const int32_t hudScales[] = {100, 150, 200};
const char* const scaleLabels[] = {"1x", "1.5x", "2x"};
const char* const cornerLabels[] = {"Bottom Right", "Bottom Left", "Top Right", "Top Left"};

// The scale's place in hudScales; 0 for a value that is none of them.
int32_t scaleIndex(int32_t percent) {
    for (int32_t i = 0; i < 3; i++)
        if (hudScales[i] == percent) return i;
    return 0;
}

int32_t cornerIndex(int32_t corner) { return corner >= 0 && corner < 4 ? corner : minimapBottomLeft; }
enum GraphicsItem {
    graphicsSwapControl = 1,
    graphicsTerrain,
    graphicsFog,
    graphicsFullScreen,
    graphicsInversion,
    graphicsFrameCap,
    graphicsEdgeScroll,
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
                     frameCapLabel(s.frameCap),
                     label(s.edgeScrollWindowed, "Edge Scroll: Full Screen", "Edge Scroll: Always"), "Back"}};
}

MenuList layoutMenuList(const Settings& s) {
    MenuList list{{"Layout", std::string("HUD Scale ") + scaleLabels[scaleIndex(s.hudScale)],
                   std::string("Minimap ") + cornerLabels[cornerIndex(s.minimapCorner)], "Back"}};
    list.steppedItems = 1u << layoutScale | 1u << layoutCorner;
    return list;
}

// The scale has ends: a choice goes round from 2x to 1x, as a volume does, while Left and Right stop
// there. The corners are a ring without ends.
void stepLayoutSetting(Settings& s, int32_t item, int32_t direction, bool chosen) {
    if (item == layoutScale) {
        int32_t i = scaleIndex(s.hudScale) + (direction < 0 ? -1 : 1);
        if (chosen && i > 2) i = 0;
        s.hudScale = hudScales[i < 0 ? 0 : i > 2 ? 2 : i];
    }
    if (item == layoutCorner) s.minimapCorner = (cornerIndex(s.minimapCorner) + (direction < 0 ? 3 : 1)) % 4;
}

MenuList withTrouble(const Game& game, MenuList list) {
    list.note = game.files.menuMessage;
    return list;
}

MenuList gameMenuList() {
    MenuList list{{"Game Menu", "Resume", "Save", "Load", "Options", "Main Menu", "Quit"}};
    list.escapeItem = gameResume;
    return list;
}

MenuList leaveGameQuestion() {
    MenuList list{{"Main Menu", "Leave (Return)", "Keep Playing (Escape)"},
                  "Leave this game? Progress since the last save is lost."};
    list.escapeChooses = -1;
    return list;
}

MenuList quitGameQuestion() {
    MenuList list{{"Quit", "Quit (Return)", "Keep Playing (Escape)"},
                  "Quit the game? It is kept as the autosave, which Load lists."};
    list.escapeChooses = -1;
    return list;
}

std::string comingNote(const std::string& entry) { return entry + " is coming in a later version"; }

// The list with a note of its own (an entry that is coming) in place of the trouble, when there is one.
static MenuList withNote(const Game& game, MenuList list, const std::string& note) {
    list = withTrouble(game, list);
    if (!note.empty()) list.note = note;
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
    case graphicsEdgeScroll:
        s.edgeScrollWindowed = ~s.edgeScrollWindowed;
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

// Each change is kept in the settings file at once, and the game draws with it as soon as it shows again.
static void runLayoutMenu(Game& game) {
    int32_t item = layoutScale;
    for (;;) {
        const MenuOutcome outcome =
            runMenuForOutcome(game, withTrouble(game, layoutMenuList(game.settings)), item);
        item = outcome.item;
        if (item == -1) {
            game.run.quitRequested = -1;
            return;
        }
        if (item == layoutBack) return;
        stepLayoutSetting(game.settings, item, outcome.action == MenuAction::Lower ? -1 : 1,
                          outcome.action == MenuAction::Choose);
        keepSettings(game);
    }
}

// A save, load or settings write that went wrong since the last menu is told under the title.
void runOptionsMenu(Game& game) {
    int32_t main = 1;
    std::string coming;
    for (;;) {
        main = runMenu(game, withNote(game, optionsMenuList(), coming), main);
        coming = main == optionsGameplay ? comingNote("Gameplay") : "";
        if (main == optionsGraphics) runGraphicsMenu(game);
        if (main == optionsKeyMapping) runKeyMappingMenu(game);
        if (main == optionsSound) runSoundMenu(game);
        if (main == optionsLayout) runLayoutMenu(game);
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
    std::string coming;
    for (;;) {
        current = runMenu(game, withNote(game, mainMenuList(), coming), current);
        coming = current == mainCampaign ? comingNote(mainMenuList().entries[current]) : "";
        if (current == mainOptions) runOptionsMenu(game);
        if (current == mainQuit || current == -1 || game.run.quitRequested) return false;
        if (current == mainNew) return true;
        if (current == mainMultiplayer && runMultiplayerMenu(game, request)) return true;
        if (current == mainLoad && runLoadMenu(game)) return true;
        if (current == mainCampaign && runCampaignMenu(game)) return true;
        if (game.run.quitRequested) return false;
    }
}

// ---------------------------------------------------------------------------------------------------
// The game menu
// ---------------------------------------------------------------------------------------------------

bool unsavedProgress(const Game& game) { return game.sim.tick != game.files.savedTick; }

namespace {

// A question's "yes" is its first item; Escape, the second item and a closed window are "no".
bool answeredYes(Game& game, const MenuList& question) { return runMenu(game, question, 1) == 1; }

// "Load" in the game: the save chosen goes into the running game as a quick load does; false when
// nothing was loaded (Back, a refused file, a closed window).
bool loadFromGameMenu(Game& game) {
    GameFiles& files = game.files;
    collectSaveWrite(game, true); // a save still being written is listed as it will be
    if (!runLoadMenu(game, false)) return false;
    files.startFromChosenSave = 0;
    std::string message;
    const bool loaded = applySavedGame(game, files.chosenSave, message);
    if (loaded) {
        beginReplayFromLoad(game, std::move(files.chosenSave.fileBytes)); // the match before ends here
        files.menuMessage.clear();
        giveNotice(game, "Game loaded");
    } else {
        tellSaveTrouble(game, message);
    }
    files.chosenSave = SavedGame{};
    return loaded;
}

} // namespace

// Every way back to the game but a load resumes the clock where it stood; the load sets it itself.
bool runGameMenu(Game& game) {
    int32_t item = gameResume;
    while (!game.run.quitRequested) {
        item = runMenu(game, withTrouble(game, gameMenuList()), item);
        switch (item) {
        case -1:
            game.run.quitRequested = -1;
            return false;
        case gameResume:
            return false;
        case gameSave: // "Game saved" shows once the frame loop collects the write
            saveGameAs(game, menuSaveName);
            return false;
        case gameLoad:
            if (game.netPlay.active) { // every seat plays the same match: none may load another
                tellSaveTrouble(game, "No loading in a network match");
                break;
            }
            if (loadFromGameMenu(game)) return true;
            break;
        case gameOptions:
            runOptionsMenu(game);
            break;
        case gameMainMenu:
            if (unsavedProgress(game) && !answeredYes(game, leaveGameQuestion())) break;
            game.run.leaveGame = -1;
            return false;
        case gameQuit:
            if (answeredYes(game, quitGameQuestion())) game.run.quitRequested = -1;
            break;
        default:
            break;
        }
    }
    return false;
}
