// The menus on the real executable, with real keys and pointer: the main menu first, the options and
// graphics menus and their toggles, the game menu on Escape and its questions, Key Mapping, Layout,
// and how a menu leaves the processor.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ui/menu.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/heads_up_reader.h"

namespace {

bool isLit(const uint8_t* p) { return p[0] > 200 && p[1] > 200; } // white or yellow item text and frames
bool isGreen(const uint8_t* p) { return p[1] > 200 && p[0] < 60 && p[2] < 60; }

// The first row, from the top, with some of the title's green: the title row sits lower in a longer menu.
int titleTop(const Picture& picture) {
    for (int y = 0; y < picture.height; ++y) {
        int green = 0;
        for (int x = 0; x < picture.width; ++x) green += isGreen(picture.at(x, y));
        if (green >= 5) return y;
    }
    return -1;
}

// Pixels from the leftmost to the rightmost lit one across the middle line of item i's row. The frame's
// ends mark the box, so two labels' widths differ by ten scale units a character; the double bars of the
// framed item stand a few pixels wider apart than the single ones, hence frameSlack.
int itemWidth(const Picture& picture, const MenuLayout& layout, int item) {
    const int y = layout.hoverTop[item] + 15 * layout.scale;
    int left = -1, right = -1;
    for (int x = 0; x < picture.width; ++x)
        if (isLit(picture.at(x, y))) {
            if (left < 0) left = x;
            right = x;
        }
    return left < 0 ? 0 : right - left;
}

const int frameSlack = 10;

const MenuList mainMenu{{"~NameHere~", "New", "Load", "Multiplayer", "Campaign", "Options", "Quit"}};

// Only the lengths of the labels matter for the layout, so any eight-item list with the graphics title
// and a long enough label stands in for the graphics menu at 800 x 600 (s = 2 for every state).
const MenuList graphicsShape{
    {"Graphics", "Frame/Refresh Synch", "-", "-", "-", "-", "Frames at Display Rate", "Edge Scroll: Full Screen", "Back"}};

} // namespace

class MenuSession : public GameSession {
  protected:
    Picture menu() { return drawnPicture(); }
    void keys(const std::string& names) { xdotool(server, "key --delay 80 " + names); }
    // Window pixels: the window need not sit at the screen's corner. Waits until a menu frame is drawn
    // with the pointer there, hovering over `item` (0 for none).
    void pointAt(int x, int y, int item) {
        xdotool(server, "mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                            std::to_string(y));
        ReportTest there = mouseAt(x, y);
        await([&](const FrameReport& r) { return there(r) && r.number("hovered") == item; },
              "the pointer over item " + std::to_string(item));
    }
    // From the main menu's first item, the options' entry `downs` below Graphics, awaited by its title.
    void openOptionsEntry(int downs, const std::string& title) {
        keys("Down Down Down Down Return"); // Options
        awaitMenu("Options", 1);
        std::string presses;
        for (int i = 0; i < downs; ++i) presses += "Down ";
        keys(presses + "Return");
        awaitMenu(title, 1);
    }
    std::string settingsPath() const { return server.filesFolder + "/config/namehere/settings.ini"; }
    // Waits for a menu frame with this title and keyboard choice.
    FrameReport awaitMenu(const std::string& title, int current) {
        ReportTest titled = inMenu(title);
        return await([&](const FrameReport& r) { return titled(r) && r.number("current") == current; },
                     title + " with item " + std::to_string(current) + " framed");
    }
};

TEST_F(MenuSession, TheMainMenuIsTheFirstScreenAndLeavesTheProcessorIdle) {
    launchToMenu();
    Picture picture = menu();
    savePicture(picture, "e2e-main-menu");
    ASSERT_EQ(picture.width, 800);
    EXPECT_TRUE(showsMenu(picture));
    const uint8_t* bottom = picture.at(400, 598);
    const uint8_t* top = picture.at(400, 1);
    EXPECT_GT(bottom[0], 200); // red at the bottom, blue at the top, smoothly between
    EXPECT_GT(top[2], 200);
    const uint8_t* middle = picture.at(20, 300);
    EXPECT_NEAR(middle[0], (255 + 64) / 2, 12);
    EXPECT_NEAR(middle[2], (255 + 64) / 2, 12);

    MenuLayout layout = layOutMenu(mainMenu, 800, 600);
    EXPECT_GE(titleTop(picture), 90); // the block starts 90 pixels below the top
    EXPECT_LT(titleTop(picture), 150);
    for (int item = 1; item <= 6; ++item) {
        const int characters = (int)mainMenu.entries[item].size();
        EXPECT_NEAR(itemWidth(picture, layout, item), (characters + 2) * 20, 21) << item;
    }

    // The start world is made beside the menu on a helper thread and the game's frame drawn once out of
    // sight (both slow under the sanitizers): the menu's own cost is measured once they are done, the
    // pointer moved between two items to have frames reported.
    for (int k = 0; k < 400 && latestReport(server).number("made") != 1; ++k) {
        xdotool(server, k % 2 ? "mousemove 400 300" : "mousemove 400 360");
        waitForFrames(server, 1);
    }
    ASSERT_EQ(latestReport(server).number("made"), 1) << "the start world was never made";
    const double share = cpuShare(game, 3000);
    std::printf("CPU share of the game while the main menu is shown: %.3f\n", share);
    RecordProperty("menu_cpu_share", std::to_string(share));
    EXPECT_GE(share, 0);
    // A loop that never sleeps would take the whole processor, and a menu drawn again though nothing
    // changes a quarter of a core or more with the software renderer; one drawn on demand next to nothing.
    EXPECT_LT(share, 0.1);
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(MenuSession, EveryGraphicsToggleFollowsFromTheKeyboard) {
    ASSERT_TRUE(startWindowManager(server)); // for the full-screen toggle
    launchToMenu();
    const int mainTitle = titleTop(menu());
    keys("Down Down Down Down Return"); // "Options"
    awaitMenu("Options", 1);
    const int optionsTitle = titleTop(menu());
    EXPECT_LT(optionsTitle, mainTitle); // seven items: the block starts higher
    keys("Return");                     // "Graphics"
    awaitMenu("Graphics", 1);
    const MenuLayout layout = layOutMenu(graphicsShape, 800, 600);
    Picture off = menu();
    savePicture(off, "e2e-graphics-menu");
    EXPECT_LT(titleTop(off), optionsTitle); // eight items: higher still

    // Item by item: its label changes length by this many characters, and back when chosen again; the
    // setting it names is stored as the value given (SDL's swap control takes 0 or 1, the game's own
    // flags are 0 or -1; the frame cap is reported as the frames a second it holds to, 0 for none).
    struct Toggle {
        int item, lengthChange;
        const char* name;
        const char* setting;
        const char* on;
    } toggles[] = {{1, 19 - 11, "swap", "swap", "1"},
                   {2, 0, "terrain", "smooth", "0"},
                   {3, 0, "fog", "fog", "-1"},
                   {5, 4 - 6, "ugly", "invert", "-1"},
                   {6, 16 - 22, "unlimited", "cap", "0"},
                   {7, 19 - 24, "edge", "edge", "-1"}};
    const FrameReport first = drawn();
    for (const Toggle& t : toggles) {
        const std::string initial = first.text(t.setting);
        for (const std::string& value : {std::string(t.on), initial}) {
            keys("Return");
            // The swap entry makes a new window: the pointer must be moved into it again.
            drawn();
            const FrameReport toggled = await(inMenu("Graphics"), "the graphics menu again");
            ASSERT_GT(toggled.frame, 0);
            EXPECT_EQ(toggled.text(t.setting), value) << "the value stored by " << t.name;
            xdotool(server, "mousemove 400 300");
            Picture shown = menu();
            const bool on = value == t.on;
            if (on) savePicture(shown, std::string("e2e-graphics-") + t.name);
            if (t.item == 5) {
                EXPECT_TRUE(showsMenu(shown));
                if (on)
                    EXPECT_LT(shown.at(400, 598)[0], 55) << "the menu is drawn inverted";
                else
                    EXPECT_GT(shown.at(400, 598)[0], 200) << "no longer inverted";
            } else {
                EXPECT_NEAR(itemWidth(shown, layout, t.item) - itemWidth(off, layout, t.item),
                            on ? t.lengthChange * 20 : 0, frameSlack)
                    << t.name << (on ? " on" : " off");
            }
        }
        EXPECT_EQ(drawn().number("current"), t.item);
        const int next = t.item == 3 ? 5 : t.item + 1; // the full-screen entry has its own test
        keys(t.item == 3 ? "Down Down" : "Down");
        awaitMenu("Graphics", next);
    }
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(MenuSession, FullScreenFromTheGraphicsMenuAndBack) {
    ASSERT_TRUE(startWindowManager(server));
    launchToMenu();
    keys("Down Down Down Down Return Return Down Down Down Return"); // Options, Graphics, "Windowed"
    ASSERT_GT(
        await([](const FrameReport& r) { return r.text("title") == "Graphics" && r.text("full") == "-1"; },
              "full screen")
            .frame,
        0);
    int width = 0, height = 0;
    ASSERT_TRUE(windowSize(server, window, width, height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    xdotool(server, "mousemove 500 400");
    Picture full = drawnPicture();
    savePicture(full, "e2e-graphics-full-screen");
    EXPECT_TRUE(showsMenu(full));
    keys("Return"); // "Full Screen" is framed: back to a window
    ASSERT_GT(
        await([](const FrameReport& r) { return r.text("title") == "Graphics" && r.text("full") == "0"; },
              "a window again")
            .frame,
        0);
    ASSERT_TRUE(windowSize(server, window, width, height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(MenuSession, AClickChoosesTheItemUnderThePointer) {
    launchToMenu();
    const int mainTitle = titleTop(menu());
    pointAt(400, 420, 5); // "Options", the fifth row: 390..450 from the top
    Picture hovered = menu();
    savePicture(hovered, "e2e-main-menu-hovered");
    int yellow = 0; // the hovered item's frame turns yellow: its top edge runs through 390..410
    for (int y = 390; y < 410; ++y) {
        const uint8_t* p = hovered.at(400, y);
        yellow += p[0] > 200 && p[1] > 200 && p[2] < 60;
    }
    EXPECT_GT(yellow, 0);
    xdotool(server, "click 1");
    await(inMenu("Options"), "the options menu");
    EXPECT_LT(titleTop(menu()), mainTitle) << "the options menu did not open";
    pointAt(400, 450, 6); // "Back", the sixth of seven rows: 420..480
    xdotool(server, "click 1");
    await(inMenu("~NameHere~"), "the main menu again");
    EXPECT_EQ(titleTop(menu()), mainTitle);
    EXPECT_EQ(closeAndWait(), 0);
}

// The game time between a game frame before the menu and one after it leaves out the time the menu was
// shown: at most the wall time outside the menu, with a frame's length of slack for the first report.
TEST_F(MenuSession, NewStartsTheGameAndEscapeThereOpensTheGameMenuWhileTheClockWaits) {
    launch();
    Picture before = drawnPicture();
    EXPECT_FALSE(showsMenu(before));
    const FrameReport played = drawn();
    const long long from = steadyMs();
    keys("Escape");
    ASSERT_GT(awaitMenu("Game_Menu", 1).frame, 0) << "Escape did not open the game menu on Resume";
    const long long menuFrom = steadyMs();
    // A hundred menu frames, each followed by a 30 ms rest: three seconds and more of no game time.
    ASSERT_GT(waitForFrames(server, 100).frame, 0);
    savePicture(grabWindow(server, window), "e2e-game-menu");
    keys("Up"); // no wrap: Resume stays framed, not Quit
    EXPECT_GT(awaitMenu("Game_Menu", 1).frame, 0);
    const long long menuTo = steadyMs();
    keys("Escape"); // closes the menu, as Resume does
    const FrameReport back = await(inGame, "the game again");
    const long long to = steadyMs();
    ASSERT_GT(back.frame, 0);
    Picture after = grabWindow(server, window);
    savePicture(after, "e2e-after-options");
    EXPECT_LT(changedShare(before, after), 0.1); // the view goes on from where it was
    const double gameMs = back.number("time") - played.number("time");
    EXPECT_LT(gameMs, (double)(to - from) - (double)(menuTo - menuFrom) + 500 + 2 * played.number("dt"))
        << "the menu's " << menuTo - menuFrom << " ms counted as game time";
    const double resumedAt = back.number("time");
    EXPECT_GT(await([&](const FrameReport& r) { return inGame(r) && r.number("time") > resumedAt + 500; },
                    "the game going on")
                  .frame,
              0);
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(MenuSession, ClosingTheWindowInAMenuEndsWithZero) {
    launchToMenu();
    keys("Down Down Down Down Return"); // the options menu from the main menu
    await(inMenu("Options"), "the options menu");
    EXPECT_EQ(closeAndWait(), 0);

    launch();
    keys("Escape Down Down Down Return Return"); // the graphics menu from the game, through its menu
    ASSERT_GT(await(inMenu("Graphics"), "the graphics menu").frame, 0);
    EXPECT_EQ(closeAndWait(), 0);
}

// The world is made on a helper while the main menu shows; the test-only delay keeps it unmade for
// long enough that every step below happens before it is done.
TEST_F(MenuSession, TheMenusAnswerWhileTheWorldIsMadeAndNewWaitsForIt) {
    game = startGame(server, {"NAMEHERE_TEST_WORLD_DELAY_MS=8000"});
    ASSERT_GT(game, 0);
    awaitMainMenu();
    const int mainTitle = titleTop(menu());
    keys("Down Down Down Down Return"); // "Options"
    awaitMenu("Options", 1);
    EXPECT_LT(titleTop(menu()), mainTitle) << "the options menu did not open";
    keys("Down Down Down Down Down Return"); // "Back"
    await(inMenu("~NameHere~"), "the main menu again");
    EXPECT_EQ(titleTop(menu()), mainTitle);
    keys("Up Up Up Up Return"); // "New": the menu stays while the world is finished
    awaitMenu("~NameHere~", 1);
    Picture waiting = menu();
    EXPECT_EQ(latestReport(server).text("screen"), "menu") << "the game began before its world was made";
    EXPECT_TRUE(showsMenu(waiting));
    EXPECT_EQ(titleTop(waiting), mainTitle);
    ASSERT_GT(await(inGame, "the game once the world was made").frame, 0);
    EXPECT_EQ(closeAndWait(), 0);
}

// A Return already held when the window opens (from the shell that started the game, or left down by a
// game that ended on it) chooses nothing: over ten menu frames the main menu stays, and answers the
// arrows; once let go, Return chooses again.
TEST_F(MenuSession, AReturnHeldWhileTheGameStartsChoosesNothingUntilReleased) {
    xdotool(server, "keydown Return");
    game = startGame(server);
    ASSERT_GT(game, 0);
    awaitMainMenu();
    waitForFrames(server, 10); // SDL tells of a key held at its start a moment after the window opens
    keys("Down");
    EXPECT_GT(awaitMenu("~NameHere~", 2).frame, 0) << "the held Return chose New";
    xdotool(server, "keyup Return");
    keys("Up Return");
    EXPECT_GT(await(inGame, "the game after Return was let go and pressed again").frame, 0);
    EXPECT_EQ(closeAndWait(), 0);
}

// Leaving before the world is made ends the program at once, the helper stopped with it.
TEST_F(MenuSession, QuitBeforeTheWorldIsMadeEndsWithZero) {
    game = startGame(server, {"NAMEHERE_TEST_WORLD_DELAY_MS=60000"});
    ASSERT_GT(game, 0);
    awaitMainMenu();
    keys("Escape Return");
    EXPECT_EQ(waitForExit(game, 20000), 0);
    game = -1;
}

TEST_F(MenuSession, QuitInTheMainMenuEndsWithZero) {
    launchToMenu();
    keys("Escape Return");
    EXPECT_EQ(waitForExit(game, gameWaitMs), 0);
    game = -1;
}

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Escape at "press a key" gives up the wait: the file the first binding wrote stays byte for byte as it
// was (before, Escape was bound and Options took the key given in exchange), and the list is back.
TEST_F(MenuSession, EscapeAtPressAKeyInKeyMappingChangesNothing) {
    launchToMenu();
    const std::string settings = settingsPath();
    openOptionsEntry(2, "Key_Mapping");
    keys("Return a"); // Pan left: a, which writes the file
    ASSERT_TRUE(waitUntil([&] { return fileText(settings).find("key.pan_left = a\n") != std::string::npos; }))
        << fileText(settings);
    const std::string before = fileText(settings);
    const double shown = awaitMenu("Key_Mapping", 1).frame;
    keys("Return Escape"); // "press a key", then Escape
    // The list comes back only after the settings were kept, so its frame is late enough to look.
    ASSERT_GT(await([&](const FrameReport& r) { return inMenu("Key_Mapping")(r) && r.frame > shown; },
                    "Key Mapping after Escape")
                  .frame,
              0);
    EXPECT_EQ(fileText(settings), before) << "Escape at \"press a key\" changed the settings";
    EXPECT_EQ(closeAndWait(), 0);
}

// "Main Menu" in a game with progress asks first: Escape keeps the game (the game menu again, Main Menu
// framed), Return leaves for the main menu, whose "New" starts a game again.
TEST_F(MenuSession, MainMenuAsksBeforeLeavingAndNewPlaysAgain) {
    launch();
    ASSERT_GT(
        await([](const FrameReport& r) { return inGame(r) && r.number("time") > 1000; }, "a second of play")
            .frame,
        0);
    keys("Escape");
    awaitMenu("Game_Menu", 1);
    keys("Down Down Down Down Return"); // Main Menu
    const FrameReport asked = awaitMenu("Main_Menu", 1);
    EXPECT_NE(asked.text("note").find("Leave_this_game?"), std::string::npos) << asked.line;
    savePicture(grabWindow(server, window), "e2e-leave-question");
    keys("Escape");
    awaitMenu("Game_Menu", 5);
    keys("Return");
    awaitMenu("Main_Menu", 1);
    keys("Return"); // Leave
    ASSERT_GT(awaitMenu("~NameHere~", 1).frame, 0) << "Leave did not reach the main menu";
    keys("Return"); // New
    const FrameReport again = await(inGame, "a new game");
    ASSERT_GT(again.frame, 0);
    EXPECT_LT(again.number("time"), 1000) << "the new game went on from the old one's time";
    EXPECT_EQ(closeAndWait(), 0);
}

// Quit in the game menu asks too; Escape keeps the game, Return ends the program with 0.
TEST_F(MenuSession, QuitInTheGameMenuAsksFirst) {
    launch();
    keys("Escape");
    awaitMenu("Game_Menu", 1);
    keys("Down Down Down Down Down Return"); // Quit
    awaitMenu("Quit", 1);
    keys("Escape");
    awaitMenu("Game_Menu", 6);
    keys("Return");
    awaitMenu("Quit", 1);
    keys("Return");
    EXPECT_EQ(waitForExit(game, gameWaitMs), 0);
    game = -1;
}

namespace {

// The exact green of the health bars in the picture's top right, rows 0..199 from the top: their count
// and the rows they span.
struct BarPixels {
    int count = 0, top = 600, bottom = -1;
};
BarPixels barPixels(const Picture& picture) {
    BarPixels bars;
    for (int y = 0; y < 200; y++)
        for (int x = 500; x < picture.width; x++) {
            const uint8_t* p = picture.at(x, y);
            if (p[0] != 0 || p[1] != 192 || p[2] != 0) continue;
            bars.count++;
            bars.top = std::min(bars.top, y);
            bars.bottom = std::max(bars.bottom, y);
        }
    return bars;
}

} // namespace

// Layout: Right twice raises the scale to 2x with real keys; the file keeps it, and after a restart the
// game's heads-up display is drawn at 2x: the two units' bars (Ctrl + A selects them) stand in rows
// 88..103, not 44..51.
TEST_F(MenuSession, Layout2xSurvivesARestart) {
    launchToMenu();
    const std::string settings = settingsPath();
    openOptionsEntry(4, "Layout");
    keys("Right Right Right"); // 1.5x, 2x, and 2x it stays
    ASSERT_TRUE(waitUntil([&] { return fileText(settings).find("hud_scale = 2x\n") != std::string::npos; }))
        << fileText(settings);
    awaitMenu("Layout", 1);
    savePicture(menu(), "e2e-layout-menu");
    EXPECT_EQ(closeAndWait(), 0);

    launch();
    keys("ctrl+a");
    const Picture game2x = drawnPicture("e2e-layout-2x-after-restart");
    const BarPixels bars = barPixels(game2x);
    EXPECT_GT(bars.count, 1500)
        << "the bars are not drawn at 2x"; // at 90 and 80 of 100 health: 2 x 75 x 16 or so
    EXPECT_NEAR(bars.top, 88, 1);
    EXPECT_NEAR(bars.bottom, 103, 1);
    EXPECT_NE(fileText(settings).find("hud_scale = 2x\n"), std::string::npos) << fileText(settings);
    EXPECT_EQ(closeAndWait(), 0);
}

// The game menu's Save writes the "saved" slot and says "Game saved" in the game it returns to; Load
// then lists it as "Saved game", and Back there leads back through the game menu to the game.
TEST_F(MenuSession, TheGameMenusSaveWritesASlotThatLoadLists) {
    launch();
    keys("Escape");
    awaitMenu("Game_Menu", 1);
    keys("Down Return"); // Save
    ASSERT_GT(await(inGame, "the game after Save").frame, 0);
    const std::string saved = server.filesFolder + "/data/namehere/saves/saved.save";
    EXPECT_TRUE(waitUntil([&] { return !fileText(saved).empty(); })) << "no " << saved;
    EXPECT_TRUE(waitUntil([&] { return headsUpLine(grabWindow(server, window), 5) == "Game saved"; }));
    keys("Escape");
    awaitMenu("Game_Menu", 1);
    keys("Down Down Return"); // Load
    awaitMenu("Load", 1);
    keys("Down Down"); // the saved game and Back, where Down stops: no replays in a game
    EXPECT_GT(awaitMenu("Load", 2).frame, 0);
    keys("Return"); // Back
    awaitMenu("Game_Menu", 3);
    keys("Escape");
    EXPECT_GT(await(inGame, "the game again").frame, 0);
    EXPECT_EQ(closeAndWait(), 0);
}
