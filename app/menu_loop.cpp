// app/menu_loop.cpp — the modal loop of a menu.
#include "app/menu_loop.h"
#include "app/net_play.h"

#include <SDL.h>

#include "app/draw_warm_up.h"
#include "app/ending_guard.h"
#include "app/game_state.h"
#include "app/held_keys.h"
#include "app/shell_input.h"
#include "app/test_probe.h"
#include "app/window_guard.h"
#include "audio/game_audio.h"
#include "render/inversion.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

MenuOutcome menuApplyInputHeard(MenuState& menu, const InputEvent& in) {
    const int32_t framed = menu.current, pointed = menu.hovered;
    const MenuOutcome outcome = menuApplyInput(menu, in);
    if (outcome.action != MenuAction::None)
        audioMenuChoice();
    else if (menu.current != framed || (menu.hovered != pointed && menu.hovered != 0))
        audioMenuMove();
    return outcome;
}

// Reading the queue costs next to nothing while nothing is drawn, so it is read often: a key waits for
// 5 ms on average.
constexpr Uint32 menuInputPaceMs = 10;

void drawMenuScreen(const Game& game, const MenuList& list, const MenuLayout& layout, int32_t current,
                    int32_t hovered) {
    drawMenu(list, layout, current, hovered, game.textures.fontTexture);
    if (game.settings.invertColours) invertScreen(layout.width, layout.height);
}

namespace {

// The shell's part of an input, and whether the menu's picture is due again for it: a new window, an
// expose or focus change, or a changed choice or hover.
bool shellInputAsksPicture(Game& game, MenuState& menu, const InputEvent& in) {
    if (applyShellInput(game, in) != WindowChange::None) {
        relayOutMenu(menu, game.settings.screenWidth, game.settings.screenHeight); // or it sits off-centre
        return true;
    }
    return in.kind == InputKind::Exposed;
}

} // namespace

// A picture of the menu, if one is due and the window can take it; returns whether one is still due.
// After the first picture start-up asks for, the game's frame is drawn out of sight once.
bool showMenuIfDue(Game& game, const MenuState& menu, bool due) {
    if (!due || !windowWithinGl(game.windowLimits)) return due;
    drawMenuScreen(game, *menu.list, menu.layout, menu.current, menu.hovered);
    swapWindowBuffers(game.windowLimits);
    reportMenuFrame(game, *menu.list, menu.current, menu.hovered);
    if (game.drawWarmUpDue) {
        game.drawWarmUpDue = 0;
        warmUpGameDrawing(game);
        letWorldMakingFinish(game.making);
    }
    return false;
}

// The menu is drawn only when something asks for it; between inputs the loop sleeps, so a menu left
// alone costs next to nothing. After a close request the events already queued are still handled, then
// the menu ends with -1. Keys down as it opens are ignored until let go; a focus change (an expose
// input) forgets those no longer down, whose releases went to another window.
MenuOutcome runMenuForOutcome(Game& game, const MenuList& list, int32_t current) {
    const Settings& s = game.settings;
    audioMenuOpened(); // the game's sounds fade out, the ambience down
    // The game never sees the releases that come while a menu is up: what is held and dragged ends here.
    releaseHeldKeys(game.input);
    endDrags(game.view);
    game.orders.screenDrag = 0;
    endHudPresses(game.hud);
    MenuState menu =
        openMenu(list, current, s.screenWidth, s.screenHeight, game.input.mouseX, game.input.mouseY);
    menu.heldKeys = keysHeldNow(); // a Return still down from before chooses nothing
    bool due = true;
    while (!programEnding(game.run)) {
        due = showMenuIfDue(game, menu, due);
        SDL_Delay(menuInputPaceMs);
        keepNetMatchGoing(game); // the other players' match does not stop for this one's menu
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            const InputEvent in = translateEvent(event);
            if (shellInputAsksPicture(game, menu, in)) due = true;
            if (in.kind == InputKind::Exposed && !menu.heldKeys.empty()) keepKeysStillHeld(menu, keysHeldNow());
            const int32_t framedBefore = menu.current, hoveredBefore = menu.hovered;
            const MenuOutcome outcome = menuApplyInputHeard(menu, in);
            if (outcome.action != MenuAction::None && !game.run.quitRequested) return outcome;
            if (menu.current != framedBefore || menu.hovered != hoveredBefore) due = true;
        }
    }
    return {MenuAction::None, -1};
}

int32_t runMenu(Game& game, const MenuList& list, int32_t current) {
    return runMenuForOutcome(game, list, current).item;
}

// Only the shell reads the inputs here: the choice already made stays framed, and other choices wait
// until the world is there.
void holdMenuUntilWorldMade(Game& game, const MenuList& list, int32_t current) {
    const Settings& s = game.settings;
    MenuState menu =
        openMenu(list, current, s.screenWidth, s.screenHeight, game.input.mouseX, game.input.mouseY);
    bool due = true;
    while (!programEnding(game.run) && !worldMade(game.making)) {
        due = showMenuIfDue(game, menu, due);
        SDL_Delay(menuInputPaceMs); // the world's end is noticed as soon as a key would be
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (shellInputAsksPicture(game, menu, translateEvent(event))) due = true;
    }
}
