// The menus on the real executable, with real keys and pointer: the main menu first, the options and
// graphics menus and their toggles, Escape in the game, and how a menu leaves the processor.
#include <cstdio>

#include "ui/menu.h"
#include "tests/e2e/e2e_fixture.h"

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

// Only the lengths of the labels matter for the layout, so any six-item list with the graphics title
// and a long enough label stands in for the graphics menu at 800 x 600 (s = 2 for every state).
const MenuList graphicsShape{{"Graphics", "Frame/Refresh Synch", "-", "-", "-", "-", "Back"}};

} // namespace

class MenuSession : public GameSession {
  protected:
    Picture menu() { return grabSettledWindow(server, window, 800, 600, 10000); }
    void keys(const std::string& names) { xdotool(server, "key --delay 80 " + names); }
    // Window pixels: the window need not sit at the screen's corner.
    void pointAt(int x, int y) {
        xdotool(server, "mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                            std::to_string(y));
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
    ASSERT_TRUE(waitForMenu(server, window, true, 5000));
    sleepMs(300);
    EXPECT_LT(titleTop(menu()), mainTitle); // seven items: the block starts higher
    keys("Return");                         // "Graphics"
    sleepMs(300);
    const MenuLayout layout = layOutMenu(graphicsShape, 800, 600);
    Picture off = menu();
    savePicture(off, "e2e-graphics-menu");
    EXPECT_EQ(titleTop(off), mainTitle); // six items again

    // Item by item: its label changes length by this many characters, and back when chosen again.
    struct Toggle {
        int item, lengthChange;
        const char* name;
    } toggles[] = {{1, 19 - 11, "swap"}, {2, 0, "terrain"}, {3, 0, "fog"}, {5, 4 - 6, "ugly"}};
    for (const Toggle& t : toggles) {
        keys("Return");
        sleepMs(t.item == 1 ? 1200 : 400); // the swap entry makes a new window
        window = findWindow(server, "~NameHere~", 10000);
        xdotool(server, "mousemove 400 300");
        Picture on = menu();
        savePicture(on, std::string("e2e-graphics-") + t.name);
        if (t.item == 5) {
            EXPECT_TRUE(showsMenu(on));
            EXPECT_LT(on.at(400, 598)[0], 55) << "the menu is drawn inverted";
        } else {
            EXPECT_NEAR(itemWidth(on, layout, t.item) - itemWidth(off, layout, t.item), t.lengthChange * 20,
                        frameSlack)
                << t.name;
        }
        keys("Return"); // and back
        sleepMs(t.item == 1 ? 1200 : 400);
        window = findWindow(server, "~NameHere~", 10000);
        xdotool(server, "mousemove 400 300");
        Picture back = menu();
        EXPECT_GT(back.at(400, 598)[0], 200) << t.name; // no longer inverted
        EXPECT_NEAR(itemWidth(back, layout, t.item), itemWidth(off, layout, t.item), frameSlack) << t.name;
        keys(t.item == 3 ? "Down Down" : "Down"); // the full-screen entry has its own test
        sleepMs(200);
    }
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(MenuSession, FullScreenFromTheGraphicsMenuAndBack) {
    ASSERT_TRUE(startWindowManager(server));
    launchToMenu();
    keys("Up Up Return Return Down Down Down Return"); // Options, Graphics, "Windowed"
    sleepMs(2000);
    window = findWindow(server, "~NameHere~", 10000);
    int width = 0, height = 0;
    ASSERT_TRUE(windowSize(server, window, width, height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    xdotool(server, "mousemove 500 400");
    Picture full = grabSettledWindow(server, window, 1024, 768, 10000);
    savePicture(full, "e2e-graphics-full-screen");
    EXPECT_TRUE(showsMenu(full));
    keys("Return"); // "Full Screen" is framed: back to a window
    sleepMs(2000);
    window = findWindow(server, "~NameHere~", 10000);
    ASSERT_TRUE(windowSize(server, window, width, height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(MenuSession, AClickChoosesTheItemUnderThePointer) {
    launchToMenu();
    const int mainTitle = titleTop(menu());
    pointAt(400, 420); // "Options", the fifth row: 390..450 from the top
    sleepMs(200);
    Picture hovered = menu();
    savePicture(hovered, "e2e-main-menu-hovered");
    int yellow = 0; // the hovered item's frame turns yellow: its top edge runs through 390..410
    for (int y = 390; y < 410; ++y) {
        const uint8_t* p = hovered.at(400, y);
        yellow += p[0] > 200 && p[1] > 200 && p[2] < 60;
    }
    EXPECT_GT(yellow, 0);
    xdotool(server, "click 1");
    sleepMs(500);
    EXPECT_LT(titleTop(menu()), mainTitle) << "the options menu did not open";
    pointAt(400, 450); // "Back", the sixth of seven rows: 420..480
    sleepMs(200);
    xdotool(server, "click 1");
    sleepMs(500);
    EXPECT_EQ(titleTop(menu()), mainTitle);
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(MenuSession, NewStartsTheGameAndEscapeThereOpensTheOptionsWhileTheClockWaits) {
    launch();
    Picture before = grabSettledWindow(server, window, 800, 600, 20000);
    EXPECT_FALSE(showsMenu(before));
    keys("Escape");
    ASSERT_TRUE(waitForMenu(server, window, true, 5000));
    sleepMs(3000); // long enough for the water and any clock-driven motion to move visibly
    savePicture(menu(), "e2e-options-in-game");
    keys("Up Up Return"); // "Back"
    ASSERT_TRUE(waitForMenu(server, window, false, 5000));
    Picture after = grabWindow(server, window);
    savePicture(after, "e2e-after-options");
    EXPECT_LT(changedShare(before, after), 0.1); // the view goes on from where it was
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(MenuSession, ClosingTheWindowInAMenuEndsWithZero) {
    launchToMenu();
    keys("Up Up Return"); // the options menu from the main menu
    sleepMs(300);
    EXPECT_EQ(closeAndWait(), 0);

    launch();
    keys("Escape Return"); // the graphics menu from the game
    ASSERT_TRUE(waitForMenu(server, window, true, 5000));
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
    sleepMs(400);
    EXPECT_LT(titleTop(menu()), mainTitle) << "the options menu did not open";
    keys("Up Up Return"); // "Back"
    sleepMs(400);
    EXPECT_EQ(titleTop(menu()), mainTitle);
    keys("Up Up Up Up Return"); // "New": the menu stays while the world is finished
    sleepMs(400);
    Picture waiting = menu();
    EXPECT_TRUE(showsMenu(waiting));
    EXPECT_EQ(titleTop(waiting), mainTitle);
    ASSERT_TRUE(waitForMenu(server, window, false, 60000))
        << "the game did not start once the world was made";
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
    EXPECT_EQ(waitForExit(game, 20000), 0);
    game = -1;
}
