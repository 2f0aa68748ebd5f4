// The menu widget's arithmetic: scale and origins, the hover test, the keyboard moves and the frames.
#include "ui/menu.h"

#include <gtest/gtest.h>

namespace {

const MenuList mainMenu{{"~NameHere~", "New", "Load", "Multiplayer", "Campaign", "Options", "Quit"}};

} // namespace

TEST(MenuLayout, MainMenuAt800x600HasScaleTwoAndACentredBlock) {
    MenuLayout layout = layOutMenu(mainMenu, 800, 600);
    EXPECT_EQ(layout.itemCount, 6);
    EXPECT_EQ(layout.scale, 2); // min(800 div 130, 600 div 210)
    EXPECT_EQ(layout.blockHeight, 420);
    EXPECT_EQ(layout.titleY, 510);      // 90 below the top, in GL pixels from the bottom
    EXPECT_EQ(layout.hoverTop[1], 150); // the title's row is 90..150 from the top
    EXPECT_EQ(layout.hoverTop[6], 450);
    EXPECT_EQ(layout.itemY[1], 450); // row tops in GL pixels: item 1 right under the title
    EXPECT_EQ(layout.itemY[6], 150);
    EXPECT_EQ(layout.titleX, 280); // (800 - 200) / 2 - 20
    EXPECT_EQ(layout.itemX[1], 350);
    EXPECT_EQ(layout.itemX[3], 270);
}

TEST(MenuLayout, ScaleFollowsTheTighterSideAndNeverDropsBelowOne) {
    struct Case {
        int width, height, scale;
    } cases[] = {{1600, 1200, 5}, {1600, 600, 2}, {800, 2000, 6}, {800, 1200, 5}, {129, 600, 1}, {40, 30, 1}};
    for (auto c : cases)
        EXPECT_EQ(layOutMenu(mainMenu, c.width, c.height).scale, c.scale) << c.width << "x" << c.height;
}

TEST(MenuLayout, HalvesRoundToEven) {
    // Width 801: (801 - 60) / 2 - 20 = 350.5 for "New" goes to 350; 803 gives 351.5 and so 352.
    EXPECT_EQ(layOutMenu(mainMenu, 801, 600).itemX[1], 350);
    EXPECT_EQ(layOutMenu(mainMenu, 803, 600).itemX[1], 352);
    // Height 601: (601 - 420) / 2 = 90.5; the title origin 510.5 goes to 510, the row top 150.5 to 150.
    MenuLayout odd = layOutMenu(mainMenu, 800, 601);
    EXPECT_EQ(odd.titleY, 510);
    EXPECT_EQ(odd.hoverTop[1], 150);
}

// Cuts after the last space or slash that fits, a word longer than a line at the column; nothing but
// the spaces at a cut is lost.
TEST(MenuNote, WrapsAtSpacesAndSlashesAndLosesNothing) {
    struct Case {
        const char* text;
        int columns;
        std::vector<std::string> lines;
    } cases[] = {
        {"cannot save quicksave: No space left", 12, {"cannot save", "quicksave:", "No space", "left"}},
        {"read /home/a/b/quick.save: gone", 12, {"read /home/", "a/b/", "quick.save:", "gone"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"  two  spaces  ", 6, {"two", "spaces"}}, // the spaces at a cut and at the ends go
        {"", 10, {}},
        {"x", 0, {"x"}}, // a window too narrow for one column still shows the text, a character a line
    };
    for (const Case& c : cases) EXPECT_EQ(wrapText(c.text, c.columns), c.lines) << c.text;
}

// A long trouble under the options' title: every line inside the window, the title above them and item
// 1 below, and the lines read back as the message; no note leaves the layout as it always was.
TEST(MenuNote, ALongNoteGetsTheLinesItNeedsBetweenTitleAndItems) {
    const std::string message = "cannot read /home/somebody/.local/share/namehere/saves/quicksave.save: "
                                "No such file or directory; the quick save was not loaded";
    MenuList options{{"Options", "Graphics", "Gameplay", "Key Mapping", "Sound", "Layout", "Back", "Quit"},
                     message};
    for (auto size : {std::pair<int, int>{800, 600}, {640, 480}, {1920, 1080}, {400, 300}}) {
        const MenuLayout layout = layOutMenu(options, size.first, size.second);
        const int ms = layout.noteScale;
        ASSERT_GE(layout.noteLines.size(), 2u) << size.first;
        std::string joined;
        for (size_t k = 0; k < layout.noteLines.size(); ++k) {
            const std::string& line = layout.noteLines[k];
            EXPECT_GE(layout.noteX[k], 0) << line;
            EXPECT_LE(layout.noteX[k] + (int)line.size() * 10 * ms, size.first) << line;
            EXPECT_LE(layout.noteY[k], layout.titleY - 30 * layout.scale) << "over the title: " << line;
            EXPECT_GE(layout.noteY[k] - 10 * ms, layout.itemY[1]) << "over item 1: " << line;
            joined += (joined.empty() || joined.back() == '/' ? "" : " ") + line;
        }
        EXPECT_EQ(joined, message) << size.first;
        EXPECT_LE(layout.blockHeight, size.second) << size.first;
    }
    MenuList plain = options;
    plain.note = "";
    const MenuLayout without = layOutMenu(plain, 800, 600);
    EXPECT_TRUE(without.noteLines.empty());
    EXPECT_EQ(without.blockHeight, 30 * without.scale * 8);
}

TEST(MenuHover, FindsTheItemInsideItsBoxAndNothingOutside) {
    MenuLayout layout = layOutMenu(mainMenu, 800, 600);
    // "New" spans x 350..450 (3 characters and the two frame cells) and y 150..210, both ends excluded.
    struct Case {
        uint32_t x, y;
        int32_t item;
    } cases[] = {{400, 180, 1}, {351, 151, 1}, {449, 209, 1}, {350, 180, 0}, {450, 180, 0}, {400, 150, 0},
                 {400, 210, 0}, {400, 240, 2}, {400, 120, 0}, {400, 500, 6}, {20, 180, 0},  {400, 599, 0}};
    for (auto c : cases) EXPECT_EQ(menuItemAt(layout, mainMenu, c.x, c.y), c.item) << c.x << "," << c.y;
}

TEST(MenuHover, ABoxWithANegativeLeftEdgeIsNeverHovered) {
    // 100 pixels across: s = 1, and "Multiplayer" (130 wide with its frame) starts at x = -25.
    MenuLayout layout = layOutMenu(mainMenu, 100, 600);
    ASSERT_EQ(layout.scale, 1);
    ASSERT_LT(layout.itemX[3], 0);
    const uint32_t rowMiddle = (uint32_t)layout.hoverTop[3] + 15;
    for (uint32_t x : {0u, 1u, 10u, 50u, 99u}) EXPECT_EQ(menuItemAt(layout, mainMenu, x, rowMiddle), 0) << x;
    // "New" still fits and is hovered.
    EXPECT_EQ(menuItemAt(layout, mainMenu, 50, (uint32_t)layout.hoverTop[1] + 15), 1);
}

// Up stops at the first item and Down at the last: a wrap from the first item up would frame the last
// one (Quit, or the game menu's Main Menu) where the player meant to stay near the top.
TEST(MenuKeys, UpAndDownStopAtTheEnds) {
    struct Case {
        int32_t current, n, above, below;
    } cases[] = {{1, 6, 1, 2}, {6, 6, 5, 6}, {3, 6, 2, 4}, {1, 1, 1, 1}, {2, 2, 1, 2}};
    for (auto c : cases) {
        EXPECT_EQ(menuItemAbove(c.current, c.n), c.above) << c.current << " of " << c.n;
        EXPECT_EQ(menuItemBelow(c.current, c.n), c.below) << c.current << " of " << c.n;
    }
}

TEST(MenuFrames, CurrentItemGetsADoubleFrameOthersASingleOne) {
    EXPECT_EQ(framedMenuItem("Go", true), "\xC9\xCD\xCD\xBB\r\xBAGo\xBA\r\xC8\xCD\xCD\xBC");
    EXPECT_EQ(framedMenuItem("Go", false), "\xDA\xC4\xC4\xBF\r\xB3Go\xB3\r\xC0\xC4\xC4\xD9");
}

namespace {

InputEvent key(int symbol, int32_t modifiers = 0) {
    InputEvent in = {};
    in.kind = InputKind::KeyDown;
    in.key = symbol;
    in.modifiers = modifiers;
    return in;
}

InputEvent keyUp(int symbol) {
    InputEvent in = key(symbol);
    in.kind = InputKind::KeyUp;
    return in;
}

InputEvent motion(uint32_t x, uint32_t y) {
    InputEvent in = {};
    in.kind = InputKind::Motion;
    in.x = x;
    in.y = y;
    return in;
}

InputEvent button(int32_t number) {
    InputEvent in = {};
    in.kind = InputKind::ButtonDown;
    in.button = number;
    return in;
}

} // namespace

// Each sequence of inputs from a showing with item 2 current and the pointer over nothing: the item
// chosen at the end (0 for none) and the keyboard choice then.
TEST(MenuInput, KeysAndButtonsChooseWhatTheMenuShows) {
    struct Case {
        const char* what;
        std::vector<InputEvent> inputs;
        int32_t chosen, current;
    } cases[] = {
        {"Return", {key(SDLK_RETURN)}, 2, 2},
        {"Space", {key(SDLK_SPACE)}, 2, 2},
        {"Alt+Return is the window's", {key(SDLK_RETURN, KMOD_RALT)}, 0, 2},
        {"Escape, then Return", {key(SDLK_ESCAPE), key(SDLK_RETURN)}, 6, 6},
        {"Escape under Num Lock", {key(SDLK_ESCAPE, KMOD_NUM)}, 0, 6},
        {"Escape under Caps Lock and Num Lock", {key(SDLK_ESCAPE, KMOD_CAPS | KMOD_NUM)}, 0, 6},
        {"Escape under Ctrl and Num Lock", {key(SDLK_ESCAPE, KMOD_LCTRL | KMOD_NUM)}, 0, 2},
        {"Escape under Shift", {key(SDLK_ESCAPE, KMOD_RSHIFT)}, 0, 2},
        {"Escape under Alt", {key(SDLK_ESCAPE, KMOD_LALT)}, 0, 2},
        {"Up twice stops at the first", {key(SDLK_UP), key(SDLK_UP)}, 0, 1},
        {"Down past the last stays on it",
         {key(SDLK_DOWN), key(SDLK_DOWN), key(SDLK_DOWN), key(SDLK_DOWN), key(SDLK_DOWN)},
         0,
         6},
        {"Left and Right step nothing in a list without stepped items",
         {key(SDLK_LEFT), key(SDLK_RIGHT)},
         0,
         2},
        {"Down", {key(SDLK_DOWN)}, 0, 3},
        {"a click over nothing", {button(SDL_BUTTON_LEFT)}, 0, 2},
        {"a click after moving over New", {motion(400, 180), button(SDL_BUTTON_RIGHT)}, 1, 2},
        {"the wheel over New", {motion(400, 180), button(SDL_BUTTON_WHEELUP)}, 0, 2},
        {"a click after moving off again",
         {motion(400, 180), motion(20, 180), button(SDL_BUTTON_MIDDLE)},
         0,
         2},
        {"another key", {key(SDLK_a)}, 0, 2},
    };
    for (const Case& c : cases) {
        MenuState menu = openMenu(mainMenu, 2, 800, 600, 0, 0);
        MenuOutcome outcome = {MenuAction::None, 0};
        for (const InputEvent& in : c.inputs) {
            outcome = menuApplyInput(menu, in);
            if (outcome.action == MenuAction::Choose) break;
        }
        EXPECT_EQ(outcome.action == MenuAction::Choose ? outcome.item : 0, c.chosen) << c.what;
        EXPECT_EQ(menu.current, c.current) << c.what;
    }
}

// A question (escapeChooses) takes Escape as its answer "no" at once, the last item; Return still
// answers the framed item, and Escape under a modifier stays the window's or the desktop's.
TEST(MenuInput, EscapeAnswersAQuestionAtOnce) {
    MenuList question{{"Quick Load", "Load", "Keep Playing"}};
    question.escapeChooses = -1;
    struct Case {
        const char* what;
        InputEvent in;
        int32_t chosen;
    } cases[] = {
        {"Escape", key(SDLK_ESCAPE), 2},
        {"Escape under Num Lock", key(SDLK_ESCAPE, KMOD_NUM), 2},
        {"Escape under Ctrl", key(SDLK_ESCAPE, KMOD_LCTRL), 0},
        {"Return", key(SDLK_RETURN), 1},
    };
    for (const Case& c : cases) {
        MenuState menu = openMenu(question, 1, 800, 600, 0, 0);
        const MenuOutcome outcome = menuApplyInput(menu, c.in);
        EXPECT_EQ(outcome.action == MenuAction::Choose ? outcome.item : 0, c.chosen) << c.what;
    }
}

// The game menu's Escape chooses its first item, Resume, at once, wherever the choice stands.
TEST(MenuInput, EscapeChoosesTheListsEscapeItem) {
    MenuList gameMenu{{"Game Menu", "Resume", "Save", "Load", "Options", "Main Menu", "Quit"}};
    gameMenu.escapeItem = 1;
    for (int32_t current : {1, 3, 6}) {
        MenuState menu = openMenu(gameMenu, current, 800, 600, 0, 0);
        const MenuOutcome outcome = menuApplyInput(menu, key(SDLK_ESCAPE));
        EXPECT_EQ(outcome.action, MenuAction::Choose) << current;
        EXPECT_EQ(outcome.item, 1) << current;
        EXPECT_EQ(menuApplyInput(menu, key(SDLK_ESCAPE, KMOD_LCTRL)).action, MenuAction::None) << current;
    }
}

// Left and Right lower and raise the framed item when it is a stepped setting; on any other item they
// do nothing, and Return still chooses.
TEST(MenuInput, LeftAndRightStepOnlyTheSteppedItems) {
    MenuList sound{{"Sound", "Effects Volume 80%", "Ambience Volume 60%", "Mute", "Back"}};
    sound.steppedItems = 1u << 1 | 1u << 2;
    struct Case {
        int32_t current, symbol;
        MenuAction action;
        int32_t item;
    } cases[] = {{1, SDLK_LEFT, MenuAction::Lower, 1},   {1, SDLK_RIGHT, MenuAction::Raise, 1},
                 {2, SDLK_LEFT, MenuAction::Lower, 2},   {2, SDLK_RIGHT, MenuAction::Raise, 2},
                 {3, SDLK_LEFT, MenuAction::None, 0},    {4, SDLK_RIGHT, MenuAction::None, 0},
                 {1, SDLK_RETURN, MenuAction::Choose, 1}};
    for (const Case& c : cases) {
        MenuState menu = openMenu(sound, c.current, 800, 600, 0, 0);
        const MenuOutcome outcome = menuApplyInput(menu, key(c.symbol));
        EXPECT_EQ(outcome.action, c.action) << c.current << " " << c.symbol;
        EXPECT_EQ(outcome.item, c.item) << c.current << " " << c.symbol;
        EXPECT_EQ(menu.current, c.current);
    }
}

// The same from a showing opened with Return and Down held: their presses do nothing until each has
// been let go; other keys answer meanwhile.
TEST(MenuInput, KeysHeldAsTheMenuOpensDoNothingUntilLetGo) {
    struct Case {
        const char* what;
        std::vector<InputEvent> inputs;
        int32_t chosen, current;
    } cases[] = {
        {"the held Return", {key(SDLK_RETURN)}, 0, 2},
        {"the held Down", {key(SDLK_DOWN), key(SDLK_DOWN)}, 0, 2},
        {"Up while both are held", {key(SDLK_UP), key(SDLK_RETURN)}, 0, 1},
        {"Space while Return is held", {key(SDLK_SPACE)}, 2, 2},
        {"Return let go, then pressed", {keyUp(SDLK_RETURN), key(SDLK_RETURN)}, 2, 2},
        {"Down let go, then pressed", {keyUp(SDLK_DOWN), key(SDLK_DOWN), key(SDLK_RETURN)}, 0, 3},
        {"another key let go frees neither", {keyUp(SDLK_SPACE), key(SDLK_RETURN), key(SDLK_DOWN)}, 0, 2},
    };
    for (const Case& c : cases) {
        MenuState menu = openMenu(mainMenu, 2, 800, 600, 0, 0);
        menu.heldKeys = {SDLK_RETURN, SDLK_DOWN};
        MenuOutcome outcome = {MenuAction::None, 0};
        for (const InputEvent& in : c.inputs) {
            outcome = menuApplyInput(menu, in);
            if (outcome.action == MenuAction::Choose) break;
        }
        EXPECT_EQ(outcome.action == MenuAction::Choose ? outcome.item : 0, c.chosen) << c.what;
        EXPECT_EQ(menu.current, c.current) << c.what;
    }
}

// A focus change keeps only the held keys still down: the others were let go over another window.
TEST(MenuInput, AFocusChangeForgetsHeldKeysNoLongerDown) {
    MenuState menu = openMenu(mainMenu, 2, 800, 600, 0, 0);
    menu.heldKeys = {SDLK_RETURN, SDLK_DOWN, SDLK_SPACE};
    keepKeysStillHeld(menu, {SDLK_a, SDLK_DOWN});
    EXPECT_EQ(menu.heldKeys, std::vector<int32_t>{SDLK_DOWN});
    EXPECT_EQ(menuApplyInput(menu, key(SDLK_RETURN)).item, 2);
}

// The item under the pointer when the menu opens counts as hovered at once; a new layout keeps it.
TEST(MenuInput, OpeningHoversAndARelayoutKeepsTheHoveredItem) {
    MenuState menu = openMenu(mainMenu, 1, 800, 600, 400, 240);
    EXPECT_EQ(menu.hovered, 2);
    relayOutMenu(menu, 400, 300);
    EXPECT_EQ(menu.layout.width, 400);
    EXPECT_EQ(menu.hovered, 2);
    EXPECT_EQ(menuApplyInput(menu, button(SDL_BUTTON_LEFT)).item, 2);
}
