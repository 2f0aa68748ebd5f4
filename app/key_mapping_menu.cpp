// app/key_mapping_menu.cpp — the Key Mapping pages of the options.
#include <SDL.h>

#include "app/bound_keys.h"
#include "app/ending_guard.h"
#include "app/file_menus.h"
#include "app/game_state.h"
#include "app/menu_loop.h"
#include "app/menus.h"
#include "app/settings_store.h"
#include "app/shell_input.h"
#include "app/window_guard.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// Two pages, since twenty rows do not fit an 800 x 600 window at the menu's smallest scale.
constexpr int32_t cameraActionCount = MoveCommand; // pan, raise and lower, tilt, orbit, zoom: actions 0..11
constexpr int32_t firstPageMore = cameraActionCount + 1, firstPageReset = cameraActionCount + 2,
                  firstPageBack = cameraActionCount + 3;
constexpr int32_t otherActionCount = keyActionCount - cameraActionCount;
constexpr int32_t secondPageBack = otherActionCount + 1;

KeyAction actionOfItem(int32_t page, int32_t item) {
    return (KeyAction)(item - 1 + (page == 0 ? 0 : cameraActionCount));
}

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The next key press with what is held with it, the list drawn meanwhile with "press a key". False
// when Escape (with no modifier but a lock) or a mouse button gives up the wait, or the program is to
// end: Escape is how every menu is left, so it cancels here rather than binding itself.
bool waitForKey(Game& game, int32_t page, KeyAction action, int32_t item, KeyBinding& binding) {
    const Settings& s = game.settings;
    MenuList list = keyMappingList(s.keys, page, action);
    MenuState menu =
        openMenu(list, item, s.screenWidth, s.screenHeight, game.input.mouseX, game.input.mouseY);
    while (!programEnding(game.run)) {
        if (windowWithinGl(game.windowLimits)) {
            drawMenuScreen(game, list, menu.layout, menu.current, 0);
            swapWindowBuffers(game.windowLimits);
        }
        SDL_Delay(30);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            const InputEvent in = translateEvent(event);
            const WindowChange change = applyShellInput(game, in);
            if (change != WindowChange::None) {
                relayOutMenu(menu, s.screenWidth, s.screenHeight);
                continue; // Alt + Return made a new window: it binds nothing
            }
            if (in.kind == InputKind::ButtonDown) return false;
            if (in.kind == InputKind::KeyDown && in.key == SDLK_ESCAPE && noModifierHeld(in.modifiers))
                return false;
            if (in.kind == InputKind::KeyDown && !isModifierKey(in.key) && in.key > 0 && in.key < SDLK_LAST) {
                binding = pressedBinding(in.key, in.modifiers);
                return !game.run.quitRequested;
            }
        }
    }
    return false;
}

} // namespace

MenuList keyMappingList(const KeyBindings& keys, int32_t page, int32_t waiting) {
    MenuList list{{page == 0 ? "Key Mapping" : "More Keys"}};
    const int32_t first = page == 0 ? 0 : cameraActionCount,
                  end = page == 0 ? cameraActionCount : keyActionCount;
    for (int32_t a = first; a < end; a++) {
        const KeyAction action = (KeyAction)a;
        list.entries.push_back(std::string(keyActionLabel(action)) + ": " +
                               (a == waiting ? std::string("press a key") : keyBindingText(keys.of[a])));
    }
    if (page == 0) {
        list.entries.push_back("More Keys");
        list.entries.push_back("Reset to defaults");
    }
    list.entries.push_back("Back");
    return list;
}

static void runKeyMappingPage(Game& game, int32_t page) {
    const int32_t actions = page == 0 ? cameraActionCount : otherActionCount;
    const int32_t back = page == 0 ? firstPageBack : secondPageBack;
    int32_t item = 1;
    for (;;) {
        item = runMenu(game, withTrouble(game, keyMappingList(game.settings.keys, page, keyActionCount)), item);
        if (item == -1) {
            game.run.quitRequested = -1;
            return;
        }
        if (item == back) return;
        if (page == 0 && item == firstPageMore) {
            runKeyMappingPage(game, 1);
            if (game.run.quitRequested) return;
        } else if (page == 0 && item == firstPageReset) {
            game.settings.keys = defaultKeyBindings();
        } else if (item >= 1 && item <= actions) {
            KeyBinding binding{};
            const KeyAction action = actionOfItem(page, item);
            if (waitForKey(game, page, action, item, binding)) bindKey(game.settings.keys, action, binding);
            releaseHeldKeys(game.input); // the bound key's release must not reach the game held
        }
        keepSettings(game);
    }
}

void runKeyMappingMenu(Game& game) { runKeyMappingPage(game, 0); }
