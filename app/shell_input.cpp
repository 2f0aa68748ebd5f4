// app/shell_input.cpp — keys, pointer, close, resize and Alt+Return, shared by the game and the menus.
#include "app/shell_input.h"

#include "app/game_state.h"
#include "app/settings_store.h"
#include "app/video.h"

// Records the input first, so the Alt+Return test sees modifiers that include this event. It then
// handles the few kinds that concern the window or the run, and the result tells the caller
// whether its layout is out of date.
WindowChange applyShellInput(Game& game, const InputEvent& in) {
    recordInput(game.input, in);
    switch (in.kind) {
    case InputKind::KeyDown:
        if (in.key == SDLK_RETURN && (game.input.keyModifiers & altMask)) {
            toggleFullScreen(game);
            keepSettings(game);
            return WindowChange::FullScreenToggled;
        }
        break;
    case InputKind::Quit:
        game.run.quitRequested = -1;
        break;
    case InputKind::Resize:
        // Stored before initVideo, which sizes the new window from the settings.
        game.settings.screenWidth = in.width;
        game.settings.screenHeight = in.height;
        initVideo(game);
        keepSettings(game);
        return WindowChange::Resized;
    default:
        break;
    }
    return WindowChange::None;
}
