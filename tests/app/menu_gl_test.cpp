// The menu widget and the options menus in a real window, driven by events queued before each call.
#include "ui/menu.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "app/clock.h"
#include "app/file_menus.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "app/menu_loop.h"
#include "app/menus.h"
#include "app/video.h"
#include "audio/game_audio.h"
#include "tests/app/game_fixture.h"
#include "tests/support/gl_fixture.h"
#include "tests/saves/save_fixture.h"
#include "tests/support/private_folders.h"

namespace {

void pushKey(SDLKey symbol, int modifiers = 0) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = symbol;
    event.key.keysym.mod = (SDLMod)modifiers;
    SDL_PushEvent(&event);
}

void pushKeys(std::initializer_list<SDLKey> symbols) {
    for (SDLKey symbol : symbols) pushKey(symbol);
}

void pushKeys(const std::vector<SDLKey>& symbols) {
    for (SDLKey symbol : symbols) pushKey(symbol);
}

void pushMotion(int x, int y) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = (Uint16)x;
    event.motion.y = (Uint16)y;
    SDL_PushEvent(&event);
}

void pushType(Uint8 type) {
    SDL_Event event = {};
    event.type = type;
    SDL_PushEvent(&event);
}

const MenuList mainMenu{{"~NameHere~", "New", "Load", "Multiplayer", "Campaign", "Options", "Quit"}};

// The game's window at 800 x 600 with its textures; the queue, the pointer and the flags left clean.
class MenuTest : public GameTest {
  protected:
    char previousDirectory[PATH_MAX] = {};
    void SetUp() override {
        ASSERT_NE(getcwd(previousDirectory, sizeof previousDirectory), nullptr);
        ASSERT_EQ(chdir(artDirectory()), 0); // where Terrain.png and Face.png are
        settings.screenWidth = 800;
        settings.screenHeight = 600;
        initVideo(game);
        drainEvents();
    }
    void TearDown() override {
        drainEvents();
        settings = startSettings(); // the shared test window back to the start settings' 800 x 600
        settings.screenWidth = 800;
        settings.screenHeight = 600;
        initVideo(game);
        ASSERT_EQ(chdir(previousDirectory), 0);
    }
    static void drainEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }
    // No queued key or close request is left over; the window system may queue others of its own.
    static bool queueEmpty() {
        SDL_Event event;
        return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_KEYDOWNMASK | SDL_KEYUPMASK | SDL_QUITMASK) == 0;
    }
};

std::vector<uint8_t> drawnMenu(const Game& game, int32_t current, int32_t hovered) {
    drawMenuScreen(game, mainMenu, layOutMenu(mainMenu, 800, 600), current, hovered);
    return readPixels(800, 600);
}

const uint8_t* pixel(const std::vector<uint8_t>& rgba, int x, int glY) {
    return &rgba[((size_t)glY * 800 + x) * 4];
}

} // namespace

TEST_F(MenuTest, KeysChooseAndEscapeSelectsTheLastItem) {
    struct Case {
        std::vector<SDLKey> keys;
        int32_t start, chosen;
    } cases[] = {{{SDLK_RETURN}, 1, 1},
                 {{SDLK_SPACE}, 4, 4},
                 {{SDLK_ESCAPE, SDLK_RETURN}, 2, 6},
                 {{SDLK_UP, SDLK_RETURN}, 1, 1}, // no wrap at either end
                 {{SDLK_DOWN, SDLK_DOWN, SDLK_SPACE}, 6, 6},
                 {{SDLK_DOWN, SDLK_DOWN, SDLK_SPACE}, 3, 5},
                 {{SDLK_a, SDLK_RETURN}, 3, 3}};
    for (const Case& c : cases) {
        for (SDLKey key : c.keys) pushKey(key);
        EXPECT_EQ(runMenu(game, mainMenu, c.start), c.chosen);
        EXPECT_TRUE(queueEmpty());
    }
    pushKey(SDLK_ESCAPE, KMOD_NUM); // a lock key on does not stop Escape
    pushKey(SDLK_RETURN);
    EXPECT_EQ(runMenu(game, mainMenu, 2), 6);
    pushKey(SDLK_ESCAPE, KMOD_LCTRL | KMOD_NUM); // Ctrl does
    pushKey(SDLK_RETURN);
    EXPECT_EQ(runMenu(game, mainMenu, 2), 2);
    EXPECT_EQ(keyTable[SDLK_RETURN], -1); // the menu keeps the key table too
}

// The game never sees the releases that come while a menu is up, so a menu ends every drag and held key
// as it opens: a middle drag would pan the view afterwards, a left one take the arrows for the layer.
TEST_F(MenuTest, AMenuEndsTheDragsAndHeldKeysOfTheGame) {
    for (int32_t pan : {0, -1}) {
        dragStart = Vector3(3, 4, 5);
        game.orders.screenDrag = -1;
        panDragActive = pan;
        hoveredCell = Vector3(6, 7.5f, 8);
        keyTable[SDLK_UP] = -1;
        pushKey(SDLK_RETURN);
        EXPECT_EQ(runMenu(game, mainMenu, 1), 1);
        EXPECT_TRUE(dragStart == Vector3(-1, -1, -1)) << pan;
        EXPECT_EQ(game.orders.screenDrag, 0) << pan;
        EXPECT_EQ(panDragActive, 0) << pan;
        EXPECT_EQ(hoveredCell.y, 7) << "the layer a key-up would floor";
        EXPECT_EQ(keyTable[SDLK_UP], 0) << pan;
    }
}

TEST_F(MenuTest, AClickChoosesTheItemOfTheLastMotion) {
    pushMotion(400, 180); // "New"
    pushMotion(400, 240); // "Load"
    SDL_Event click = {};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 400; // over "Quit": the click's own position does not count
    click.button.y = 500;
    SDL_PushEvent(&click);
    EXPECT_EQ(runMenu(game, mainMenu, 1), 2);
    EXPECT_EQ(input.mouseX, 400u);
    EXPECT_EQ(input.mouseY, 240u);

    click.button.button = SDL_BUTTON_WHEELUP; // the wheel chooses nothing
    SDL_PushEvent(&click);
    pushMotion(5, 5); // over no item: a click there does nothing either
    click.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&click);
    pushKey(SDLK_SPACE);
    EXPECT_EQ(runMenu(game, mainMenu, 5), 5);
}

TEST_F(MenuTest, ACloseRequestEndsTheMenuWithMinusOne) {
    pushType(SDL_QUIT);
    pushKey(SDLK_RETURN); // queued behind the close request: the program still ends
    EXPECT_EQ(runMenu(game, mainMenu, 1), -1);
    EXPECT_EQ(run.quitRequested, -1);
    EXPECT_EQ(runMenu(game, mainMenu, 1), -1); // already set on entry
}

TEST_F(MenuTest, AResizeLaysTheMenuOutAgainWithLiveTextures) {
    SDL_Event resize = {};
    resize.type = SDL_VIDEORESIZE;
    resize.resize.w = 400;
    resize.resize.h = 300;
    SDL_PushEvent(&resize);
    pushMotion(200, 90); // "New" at s = 1: x 170..230, y 90..120 from the top, both ends excluded
    SDL_Event click = {};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&click);
    pushMotion(200, 100);
    SDL_PushEvent(&click);
    EXPECT_EQ(runMenu(game, mainMenu, 3), 1);
    EXPECT_EQ(settings.screenWidth, 400);
    EXPECT_EQ(settings.screenHeight, 300);
    if (textures.terrainTexture) {
        EXPECT_TRUE(glIsTexture(textures.terrainTexture));
    }
    if (textures.faceTexture) {
        EXPECT_TRUE(glIsTexture(textures.faceTexture));
    }
}

TEST_F(MenuTest, DrawsTheGradientTheTitleAndTheItems) {
    std::vector<uint8_t> picture = drawnMenu(game, 1, 2);
    saveTestImage("main-menu", picture, 800, 600);
    const uint8_t* bottom = pixel(picture, 5, 0);
    const uint8_t* top = pixel(picture, 5, 599);
    EXPECT_GT(bottom[0], 240);
    EXPECT_LT(bottom[2], 80);
    EXPECT_LT(top[0], 80);
    EXPECT_GT(top[2], 240);

    // Count the title's green and the hovered item's yellow inside their rows.
    MenuLayout layout = layOutMenu(mainMenu, 800, 600);
    int green = 0, yellow = 0;
    for (int x = 0; x < 800; ++x)
        for (int dy = 0; dy < 60; ++dy) {
            const uint8_t* t = pixel(picture, x, layout.titleY - 1 - dy);
            green += t[0] < 40 && t[1] > 200 && t[2] < 40;
            const uint8_t* h = pixel(picture, x, layout.itemY[2] - 1 - dy);
            yellow += h[0] > 200 && h[1] > 200 && h[2] < 40;
        }
    EXPECT_GT(green, 200);
    EXPECT_GT(yellow, 200);

    settings.invertColours = -1;
    std::vector<uint8_t> inverted = drawnMenu(game, 1, 2);
    saveTestImage("main-menu-inverted", inverted, 800, 600);
    for (int i : {0, 1, 2}) EXPECT_EQ(pixel(inverted, 5, 0)[i], 255 - bottom[i]) << i;
    EXPECT_EQ(pixel(inverted, 5, 599)[2], 255 - top[2]);
}

TEST_F(MenuTest, PlaceholdersAndBackShowTheMenuAgainWithThatItemFramed) {
    // Options: "Gameplay" twice (it stays current), then Up and Return for "Graphics";
    // "Back" there (Escape, Return) lands on "Graphics" again: Down x5 from it is "Back".
    pushKeys({SDLK_DOWN, SDLK_RETURN, SDLK_RETURN, SDLK_UP, SDLK_RETURN, SDLK_ESCAPE, SDLK_RETURN, SDLK_DOWN,
              SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
    runOptionsMenu(game);
    EXPECT_EQ(run.quitRequested, 0);
    EXPECT_TRUE(queueEmpty());

    pushKeys({SDLK_ESCAPE, SDLK_RETURN}); // Escape, Return in the options menu: "Quit"
    runOptionsMenu(game);
    EXPECT_EQ(run.quitRequested, -1);
}

// Each choice in the Sound menu changes the game's sound settings and the mixer's copy at once, and the
// labels follow; closing the window there ends the program like any menu.
TEST_F(MenuTest, TheSoundEntryStepsTheVolumesAndMutes) {
    // Options: "Sound"; "Effects Volume" three times, 80% round to 0%; "Mute"; "Back"; "Back".
    pushKeys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN, SDLK_RETURN, SDLK_RETURN, SDLK_RETURN, SDLK_DOWN,
              SDLK_DOWN, SDLK_RETURN, SDLK_ESCAPE, SDLK_RETURN, SDLK_ESCAPE, SDLK_UP, SDLK_RETURN});
    runOptionsMenu(game);
    EXPECT_EQ(run.quitRequested, 0);
    EXPECT_TRUE(queueEmpty());
    EXPECT_EQ(settings.sound.effectsVolume, 0);
    EXPECT_EQ(settings.sound.ambienceVolume, defaultSoundSettings.ambienceVolume);
    EXPECT_NE(settings.sound.muted, 0);
    EXPECT_EQ(audioAppliedSettings().effectsVolume, 0) << "the mixer's copy";
    EXPECT_NE(audioAppliedSettings().muted, 0);
    EXPECT_EQ(soundMenuEntries(settings.sound)[3], "Unmute");

    pushKeys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
    pushType(SDL_QUIT);
    runOptionsMenu(game);
    EXPECT_EQ(run.quitRequested, -1);
    audioApplySettings(defaultSoundSettings); // the mixer is the process's own: the next test starts with
                                              // the defaults, as a new game does
}

TEST_F(MenuTest, SwapControlTwiceReturnsToFastestWithANewWindowEachTime) {
    // Graphics, item 1 twice, then "Back" in both menus.
    pushKeys({SDLK_RETURN, SDLK_RETURN});
    pushKeys({SDLK_RETURN});
    pushKeys({SDLK_ESCAPE, SDLK_RETURN, SDLK_ESCAPE, SDLK_UP, SDLK_RETURN});
    runOptionsMenu(game);
    EXPECT_EQ(run.quitRequested, 0);
    EXPECT_EQ(settings.swapControl, 0);
    EXPECT_EQ(graphicsMenuList(settings).entries[1], "Fastest FPS");
    if (textures.terrainTexture) {
        EXPECT_TRUE(glIsTexture(textures.terrainTexture));
    }
}

TEST_F(MenuTest, UglyInvertsUntilChosenAgain) {
    pushKeys({SDLK_RETURN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}); // Graphics, item 5
    pushKeys({SDLK_ESCAPE, SDLK_RETURN, SDLK_ESCAPE, SDLK_UP, SDLK_RETURN});          // Back, Back
    runOptionsMenu(game);
    EXPECT_EQ(settings.invertColours, -1);
    EXPECT_EQ(graphicsMenuList(settings).entries[5], "Ugly");
    applyGraphicsChoice(game, 5);
    EXPECT_EQ(settings.invertColours, 0);
}

// The full-screen entry waits for the release that made the choice before SDL goes down. A close request,
// whether it is the event awaited or queued behind it, must still end the program.
TEST_F(MenuTest, FullScreenEntryKeepsACloseRequest) {
    for (bool closeFirst : {true, false}) {
        if (!closeFirst) pushType(SDL_KEYUP);
        pushType(SDL_QUIT);
        run.quitRequested = 0;
        applyGraphicsChoice(game, 4);
        EXPECT_EQ(run.quitRequested, -1) << closeFirst;
        EXPECT_EQ(settings.fullScreen, 0) << closeFirst; // the program ends instead of re-creating its window
        EXPECT_TRUE(queueEmpty());
    }
}

TEST_F(MenuTest, EscapeInTheGameOpensTheGameMenuAndItsTimeIsNoGameTime) {
    clockStart(frameClock);
    clockTick(frameClock, 0);
    const int32_t before = frameClock.nowMs;
    // Options, Graphics and "Back" twice make five menu screens of at least 10 ms; then Escape resumes.
    pushKeys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN, SDLK_RETURN, SDLK_ESCAPE, SDLK_RETURN,
              SDLK_ESCAPE, SDLK_UP, SDLK_RETURN, SDLK_ESCAPE});
    const Uint32 menuStart = SDL_GetTicks();
    SDL_Event escape = {};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    handleGameEvent(game, escape);
    const int32_t menuMs = (int32_t)(SDL_GetTicks() - menuStart);
    clockTick(frameClock, 0);
    EXPECT_TRUE(queueEmpty()); // the menus took every key
    EXPECT_EQ(run.quitRequested, 0);
    EXPECT_EQ(run.leaveGame, 0);
    ASSERT_GE(menuMs, 30);
    EXPECT_LT(frameClock.nowMs - before, menuMs / 2);
}

// Escape resumes wherever the choice stands; Main Menu asks only while ticks ran since the last save,
// and its question's Escape keeps the game; Quit always asks.
TEST_F(MenuTest, TheGameMenuResumesOnEscapeAndAsksBeforeLeavingOrQuitting) {
    // Vectors, not initializer lists: a list's array lives only to the end of the braces that made it.
    const std::vector<SDLKey> toMainMenu = {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN};
    const std::vector<SDLKey> toQuit = {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN};
    struct Case {
        const char* what;
        std::vector<std::vector<SDLKey>> keys;
        int32_t tick, leaves, quits;
    } cases[] = {
        {"Escape after Down", {{SDLK_DOWN, SDLK_ESCAPE}}, 5, 0, 0},
        {"Up from Resume, then Return", {{SDLK_UP, SDLK_RETURN}}, 5, 0, 0},
        {"Main Menu, kept", {toMainMenu, {SDLK_ESCAPE, SDLK_ESCAPE}}, 5, 0, 0},
        {"Main Menu, left", {toMainMenu, {SDLK_RETURN}}, 5, -1, 0},
        {"Main Menu, nothing to lose", {toMainMenu}, 0, -1, 0},
        {"Quit, kept", {toQuit, {SDLK_ESCAPE, SDLK_ESCAPE}}, 0, 0, 0},
        {"Quit", {toQuit, {SDLK_RETURN}}, 0, 0, -1},
    };
    for (const Case& c : cases) {
        run.quitRequested = run.leaveGame = 0;
        game.sim.tick = c.tick;
        game.files.savedTick = 0;
        for (const auto& keys : c.keys) pushKeys(keys);
        EXPECT_FALSE(runGameMenu(game)) << c.what;
        EXPECT_TRUE(queueEmpty()) << c.what;
        EXPECT_EQ(run.leaveGame, c.leaves) << c.what;
        EXPECT_EQ(run.quitRequested, c.quits) << c.what;
    }
    run.quitRequested = 0;
}

// Key Mapping, item 3 of the options: an action waits for the next key past the modifiers and takes it
// with them; a key another action has is swapped; a button gives up the wait; "Reset to defaults" (item
// 14) brings every default back. The lists name each binding as it now stands.
TEST_F(MenuTest, KeyMappingBindsTheNextKeyAndSwapsAKeyAlreadyBound) {
    const KeyBindings defaults = defaultKeyBindings();
    pushKeys({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}); // Options: Key Mapping
    pushKeys({SDLK_RETURN});                       // "Pan left": waiting
    pushKey(SDLK_LCTRL, KMOD_LCTRL);               // a modifier alone is not the key
    pushKey(SDLK_q, KMOD_LCTRL);                   // Pan left: ctrl+q (a free key)
    pushKeys({SDLK_DOWN, SDLK_RETURN});            // "Pan right": waiting
    pushKey(SDLK_q, KMOD_RCTRL);                   // ctrl+q again: Pan left gets Pan right's key
    pushKeys({SDLK_ESCAPE, SDLK_RETURN});           // Back
    pushKeys({SDLK_ESCAPE, SDLK_UP, SDLK_RETURN});  // Back in the options
    runOptionsMenu(game);
    EXPECT_EQ(run.quitRequested, 0);
    EXPECT_TRUE(queueEmpty());
    const KeyBindings& keys = settings.keys;
    EXPECT_EQ(keys.of[PanRight].key, SDLK_q);
    EXPECT_EQ(keys.of[PanRight].modifiers, CtrlModifier);
    EXPECT_EQ(keys.of[PanLeft].key, SDLK_RIGHT);
    EXPECT_EQ(keys.of[PanLeft].modifiers, NoModifier);
    EXPECT_EQ(keyMappingList(keys, 0, keyActionCount).entries[2], "Pan right: ctrl+q");
    EXPECT_EQ(keyMappingList(keys, 0, PanRight).entries[2], "Pan right: press a key");
    for (int a = PanUp; a < keyActionCount; a++) EXPECT_EQ(keys.of[a].key, defaults.of[a].key) << a;

    // The second page: "Quick save" (its item 4) to F6, a click giving up a wait on "Options" (item 6).
    pushKeys({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});                   // Key Mapping
    pushKeys({SDLK_ESCAPE, SDLK_UP, SDLK_UP, SDLK_RETURN});          // "More Keys"
    pushKeys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN, SDLK_F6}); // Quick save: f6
    pushKeys({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
    pushType(SDL_MOUSEBUTTONDOWN);
    pushKeys({SDLK_ESCAPE, SDLK_RETURN});          // Back to the first page
    pushKeys({SDLK_ESCAPE, SDLK_RETURN});          // Back
    pushKeys({SDLK_ESCAPE, SDLK_UP, SDLK_RETURN}); // Back in the options
    runOptionsMenu(game);
    EXPECT_TRUE(queueEmpty());
    EXPECT_EQ(keys.of[QuickSave].key, SDLK_F6);
    EXPECT_EQ(keys.of[OpenOptions].key, SDLK_ESCAPE);
    EXPECT_EQ(keyMappingList(keys, 1, keyActionCount).entries[4], "Quick save: f6");

    pushKeys({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});          // Key Mapping
    pushKeys({SDLK_ESCAPE, SDLK_UP, SDLK_RETURN});          // "Reset to defaults"
    pushKeys({SDLK_ESCAPE, SDLK_RETURN});                   // Back
    pushKeys({SDLK_ESCAPE, SDLK_UP, SDLK_RETURN});          // Back in the options
    runOptionsMenu(game);
    for (int a = 0; a < keyActionCount; a++) {
        EXPECT_EQ(keys.of[a].key, defaults.of[a].key) << a;
        EXPECT_EQ(keys.of[a].modifiers, defaults.of[a].modifiers) << a;
    }
}

// "Load" with a damaged save: choosing it shows why in the list's title and leaves the file and the
// game as they were; "Back" then returns to the main menu with nothing chosen.
TEST_F(MenuTest, ARefusedSaveInTheLoadListIsNamedInItsTitle) {
    const std::string folder = freshTemporaryFolder("load_menu_test"), path = folder + "/autosave.save";
    ASSERT_FALSE(folder.empty());
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not a save at all", file);
    std::fclose(file);
    game.files.savesFolder = folder;
    const std::vector<SaveListing> saves = listSaves(folder);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(loadMenuList(saves, "").entries.back(), "Back");

    pushKeys({SDLK_RETURN});              // the damaged autosave
    pushKeys({SDLK_ESCAPE, SDLK_RETURN}); // Back
    testing::internal::CaptureStderr();
    EXPECT_FALSE(runLoadMenu(game));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.quitRequested, 0);
    EXPECT_EQ(game.files.startFromChosenSave, 0);
    EXPECT_EQ(game.files.menuMessage.rfind("cannot load autosave", 0), 0u) << game.files.menuMessage;
    EXPECT_EQ(said, "namehere: " + game.files.menuMessage + "\n");
    const MenuList shown = loadMenuList(saves, game.files.menuMessage);
    EXPECT_EQ(shown.entries[0], "Load");
    EXPECT_EQ(shown.note, game.files.menuMessage);
    char text[64] = {};
    file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, file), 17u);
    std::fclose(file);
    EXPECT_STREQ(text, "not a save at all");
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

// A long trouble in the options at 800 x 600, drawn: every line of it shows under the title in the
// note's colour from its first glyph to its last, inside the window, and nothing of it anywhere else.
TEST_F(MenuTest, ALongTroubleIsReadableInFullUnderTheTitle) {
    game.files.menuMessage = "cannot read /home/somebody/.local/share/namehere/saves/quicksave.save: No such "
                             "file or directory; the quick save was not loaded, and the game goes on as it was";
    const MenuList list = withTrouble(game, optionsMenuList());
    const MenuLayout layout = layOutMenu(list, 800, 600);
    drawMenuScreen(game, list, layout, 1, 0);
    const std::vector<uint8_t> picture = readPixels(800, 600);
    saveTestImage("menu-long-trouble", picture, 800, 600);
    EXPECT_GE(layout.noteLines.size(), 2u);
    const int cell = 10 * layout.noteScale;
    auto isNote = [&](int x, int y) {
        const uint8_t* p = pixel(picture, x, y);
        return p[0] > 250 && p[1] > 250 && p[2] > 180 && p[2] < 205;
    };
    // Whether any note pixel lies in the box x0..x1 by the rows under glTop (GL rows, exclusive).
    auto anyNote = [&](int x0, int x1, int glTop, int rows) {
        for (int y = glTop - rows; y < glTop; ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, 800); ++x)
                if (isNote(x, y)) return true;
        return false;
    };
    int outside = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            bool inLine = false;
            for (size_t k = 0; k < layout.noteLines.size(); ++k)
                inLine |= x >= layout.noteX[k] && x < layout.noteX[k] + (int)layout.noteLines[k].size() * cell &&
                          y >= layout.noteY[k] - cell && y < layout.noteY[k];
            outside += !inLine && isNote(x, y);
        }
    EXPECT_EQ(outside, 0) << "note pixels outside its lines";
    std::string joined;
    for (size_t k = 0; k < layout.noteLines.size(); ++k) {
        const std::string& line = layout.noteLines[k];
        const int left = layout.noteX[k], right = left + (int)line.size() * cell, top = layout.noteY[k];
        EXPECT_GE(left, 0) << line;
        EXPECT_LE(right, 800) << line;
        EXPECT_TRUE(anyNote(left, left + cell, top, cell)) << "the first glyph is not drawn: " << line;
        EXPECT_TRUE(anyNote(right - cell, right, top, cell)) << "the last glyph is not drawn: " << line;
        EXPECT_LT(top, layout.titleY - 30 * layout.scale + 1) << "on the title's row: " << line;
        joined += (joined.empty() || joined.back() == '/' ? "" : " ") + line;
    }
    EXPECT_EQ(joined, game.files.menuMessage);
}

// F9's question names the quick save's date and game time; Escape answers "keep playing" at once, Return
// "load". Without a quick save there is nothing to ask: the load goes ahead to say why it cannot.
TEST_F(MenuTest, TheQuickLoadQuestionNamesTheSaveAndEscapeKeepsTheGame) {
    const std::string folder = freshTemporaryFolder("quick_load_question");
    ASSERT_FALSE(folder.empty());
    game.files.savesFolder = folder;
    EXPECT_TRUE(confirmQuickLoad(game)) << "no quick save: nothing to ask";

    SaveRecord quick = smallSavedGame(3);
    quick.state.savedAtSeconds = 1800000000;
    quick.state.gameTimeMs = 83000;
    std::string message;
    ASSERT_TRUE(writeSaveFile(folder, quicksaveName, quick.state, quick.knownCells.data(),
                              quick.visitCells.data(), message))
        << message;
    const std::vector<SaveListing> saves = listSaves(folder);
    ASSERT_EQ(saves.size(), 1u);
    const MenuList question = quickLoadQuestion(saves[0]);
    EXPECT_EQ(question.note, "Load the quick save of " + saveDateText(1800000000) + ", game time 1:23?");
    EXPECT_EQ(question.entries.size(), 3u);

    pushKeys({SDLK_ESCAPE});
    EXPECT_FALSE(confirmQuickLoad(game));
    pushKeys({SDLK_RETURN});
    EXPECT_TRUE(confirmQuickLoad(game));
    pushKeys({SDLK_DOWN, SDLK_RETURN});
    EXPECT_FALSE(confirmQuickLoad(game)) << "Keep Playing chosen with the keys";
    EXPECT_EQ(run.quitRequested, 0);
    EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
}

// The Load list names each autosave generation.
TEST(LoadMenuList, NamesEveryAutosaveGeneration) {
    std::vector<SaveListing> saves;
    for (const char* name : autosaveGenerationNames)
        saves.push_back(SaveListing{name, "", {0, 0}, "unreadable"});
    saves.push_back(SaveListing{quicksaveName, "", {0, 0}, "unreadable"});
    saves.push_back(SaveListing{menuSaveName, "", {0, 0}, "unreadable"});
    EXPECT_EQ(
        loadMenuList(saves, "").entries,
        (std::vector<std::string>{"Load", "Autosave (cannot be read)", "Older autosave (cannot be read)",
                                  "Oldest autosave (cannot be read)", "Quick save (cannot be read)",
                                  "Saved game (cannot be read)", "Replays", "Back"}));
    EXPECT_EQ(loadMenuList(saves, "", false).entries.back(), "Back");
    EXPECT_EQ(loadMenuList(saves, "", false).entries.size(), 7u) << "the game's Load offers replays";
}

// With no save the list says so (a trouble, such as no saves folder, says why instead), and its two
// items are drawn at the main menu's size, not at the size that fills the window.
TEST(LoadMenuList, AnEmptyListSaysSoAndKeepsItsItemsAtTheMainMenusSize) {
    const MenuList empty = loadMenuList({}, "");
    EXPECT_EQ(empty.note, "No saved games yet");
    EXPECT_EQ(empty.entries, (std::vector<std::string>{"Load", "Replays", "Back"}));
    EXPECT_EQ(loadMenuList({}, "no saves folder").note, "no saves folder");
    const MenuList mainMenu = mainMenuList();
    for (auto size : {std::pair<int, int>{800, 600}, {1920, 1080}, {320, 240}})
        EXPECT_EQ(layOutMenu(empty, size.first, size.second).scale,
                  layOutMenu(mainMenu, size.first, size.second).scale)
            << size.first;
}
