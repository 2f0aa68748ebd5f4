// app/multiplayer_menu.cpp — "Multiplayer": host a lobby on a port or join one at an address, each typed
// into a one-line field of the menu.
#include "app/multiplayer_menu.h"

#include <SDL.h>

#include "app/ending_guard.h"
#include "app/game_state.h"
#include "app/held_keys.h"
#include "app/menu_loop.h"
#include "app/shell_input.h"
#include "net/link.h"
#include "ui/input_event.h"

namespace {

constexpr int32_t fieldItem = 1; // the field is the first item, "OK" and "Back" follow

MenuList entryList(const std::string& title, const std::string& prompt, const TextField& field,
                   const std::string& trouble) {
    MenuList list{{title, prompt + ": " + textWithCursor(field), "OK", "Back"}};
    list.note = trouble;
    list.escapeChooses = 1;
    return list;
}

// The field's screen: keys edit the field while it is framed (Up and Down still move the frame), Return
// anywhere but on Back is OK. Returns the text on OK; false on Back, Escape or the program's end.
bool typeInto(Game& game, const std::string& title, const std::string& prompt, TextField& field,
              const std::string& trouble) {
    MenuList list = entryList(title, prompt, field, trouble);
    MenuState menu = openMenu(list, fieldItem, game.settings.screenWidth, game.settings.screenHeight,
                              game.input.mouseX, game.input.mouseY);
    menu.heldKeys = keysHeldNow(); // the Return that chose this screen types nothing
    bool due = true;
    while (!programEnding(game.run)) {
        due = showMenuIfDue(game, menu, due);
        SDL_Delay(10); // as every menu reads its inputs
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            const InputEvent in = translateEvent(event);
            if (applyShellInput(game, in) != WindowChange::None)
                relayOutMenu(menu, game.settings.screenWidth, game.settings.screenHeight);
            if (in.kind == InputKind::Exposed) due = true;
            const bool editing = menu.current == fieldItem && in.kind == InputKind::KeyDown && in.key != SDLK_UP &&
                                 in.key != SDLK_DOWN && in.key != SDLK_ESCAPE && in.key != SDLK_RETURN &&
                                 in.key != SDLK_KP_ENTER;
            if (editing) {
                if (applyTextKey(field, in.key, in.modifiers) == TextFieldOutcome::Edited) {
                    const int32_t framed = menu.current;
                    list = entryList(title, prompt, field, trouble);
                    menu.list = &list;
                    menu.current = framed;
                    due = true;
                }
                continue;
            }
            const int32_t framed = menu.current, hovered = menu.hovered;
            const MenuOutcome outcome = menuApplyInputHeard(menu, in);
            if (outcome.action == MenuAction::Choose) return outcome.item != 3;
            if (menu.current != framed || menu.hovered != hovered) due = true;
        }
    }
    return false;
}

} // namespace

bool runMultiplayerMenu(Game& game, NetRequest& request) {
    const MenuList list{{"Multiplayer", "Host", "Join", "Back"}};
    TextField port, address;
    port.text = std::to_string(defaultNetPort);
    port.cursor = port.text.size();
    port.limit = 5;
    address.limit = 64;
    std::string trouble;
    for (int32_t current = 1;;) {
        current = runMenu(game, list, current);
        if (current != 1 && current != 2) return false; // Back, Escape or the program's end
        for (;;) {
            TextField& field = current == 1 ? port : address;
            if (!typeInto(game, current == 1 ? "Host" : "Join", current == 1 ? "Port" : "Address", field, trouble))
                break;
            std::string host, why;
            uint16_t number = defaultNetPort;
            if (parseAddress(current == 1 ? "host:" + field.text : field.text, host, number, why)) {
                request.role = current == 1 ? NetRole::Host : NetRole::Join;
                request.address = current == 1 ? "" : host;
                request.port = number;
                return true;
            }
            trouble = why;
        }
        trouble.clear();
    }
}
