// app/video.cpp — the order in which a new window is made ready to draw.
#include "app/video.h"

#include <SDL.h>
#include <cstdlib>

#include "app/ending_guard.h"
#include "app/fatal_errors.h"
#include "app/game_sounds.h"
#include "app/game_state.h"
#include "app/window_icon.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The old textures are deleted first, while the context that owns them is still current: a new mode
// may bring a new context, and a window resized again and again must not pile up texture memory.
void initVideo(Game& game) {
    Settings& s = game.settings;
    deleteVideoTextures(game.textures);
    // A new window gets no key-up for a key let go while it was being made, and SDL restarted by a
    // full-screen toggle forgets its modifiers: what is held now must be pressed again.
    releaseHeldKeys(game.input);
    endDrags(game.view);     // nor a button-up
    game.orders.screenDrag = 0;
    endHudPresses(game.hud);
    // A game that starts in full screen learns the window's size here, before the display's replaces it.
    if (s.fullScreen && game.windowedWidth <= 0) {
        game.windowedWidth = s.screenWidth;
        game.windowedHeight = s.screenHeight;
    }
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, s.swapControl); // before the mode, or it has no effect
    setWindowIcon("Icon.png");                                // before the mode too: a new window takes it
    setVideoMode((float)s.screenWidth, (float)s.screenHeight, s.fullScreen, s, game.windowLimits);
    keepGameOnLostDisplay(game); // SDL may have set Xlib's handler with the new window
    game.pacing.displayHz = displayRefreshHz(); // a full-screen window may be on another display
    game.pacing.drawDue = -1;
    SDL_WM_SetCaption("~NameHere~", "");
    setFixedGlState();
    setPerspective(s.screenWidth, s.screenHeight, nearPlane, farPlane);
    makeVideoTextures(game.textures, game.minimap.image);
}

// Going full screen remembers the window's size, since the mode takes the display's; coming back
// restores it.
void toggleFullScreen(Game& game) {
    Settings& s = game.settings;
    if (!s.fullScreen) {
        game.windowedWidth = s.screenWidth;
        game.windowedHeight = s.screenHeight;
    } else if (game.windowedWidth > 0 && game.windowedHeight > 0) {
        s.screenWidth = game.windowedWidth;
        s.screenHeight = game.windowedHeight;
    }
    game.settings.fullScreen = ~game.settings.fullScreen;
    stopGameSound();
    SDL_Quit();
    forgetVideoTextures(game.textures); // they went with the context
    startSdlOrExit(sdlInitFlags);
    startGameSound(game);
    initVideo(game);
}
