// app/menu_loop.cpp — the modal loop of a menu.
#include "app/menu_loop.h"

#include <SDL.h>

#include "app/game_sounds.h"
#include "app/game_state.h"
#include "app/shell_input.h"
#include "app/window_guard.h"
#include "audio/game_audio.h"
#include "render/inversion.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

constexpr Uint32 menuFrameDelayMs = 30; // after every swap: about 33 screens a second at most

void drawMenuScreen(const Game& game, const MenuList& list, const MenuLayout& layout, int32_t current,
                    int32_t hovered) {
    drawMenu(list, layout, current, hovered, game.textures.fontTexture);
    if (game.settings.invertColours) invertScreen(layout.width, layout.height);
}

// The sleep after each swap is what leaves the processor idle while a menu waits for the player.
// After a close request the events already queued are still handled, then the menu ends with -1.
int32_t runMenu(Game& game, const MenuList& list, int32_t current) {
    const Settings& s = game.settings;
    audioMenuOpened(); // the game's sounds fade out, the ambience down
    // The game never sees the releases that come while a menu is up: what is held and dragged ends here.
    releaseHeldKeys(game.input);
    endDrags(game.view);
    MenuState menu = openMenu(list, current, s.screenWidth, s.screenHeight, game.input.mouseX, game.input.mouseY);
    while (!game.run.quitRequested) {
        if (windowWithinGl()) {
            drawMenuScreen(game, list, menu.layout, menu.current, menu.hovered);
            swapWindowBuffers();
        }
        SDL_Delay(menuFrameDelayMs);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            const InputEvent in = translateEvent(event);
            // Laid out again for the size the new window got, or the menu would sit off-centre.
            if (applyShellInput(game, in) != WindowChange::None) relayOutMenu(menu, s.screenWidth, s.screenHeight);
            const MenuOutcome outcome = menuApplyInputHeard(menu, in);
            if (outcome.action == MenuAction::Choose && !game.run.quitRequested) return outcome.item;
        }
    }
    return -1;
}
