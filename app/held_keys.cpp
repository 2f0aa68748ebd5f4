// app/held_keys.cpp — the keys down now, from SDL's keyboard state and the X server's.
#include "app/held_keys.h"

#include <SDL.h>

#include <algorithm>

// Last: Xlib's macros (None, Bool) would clash with the game's own names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// The keys a menu acts on, with their X names.
struct MenuKey {
    int32_t key; // SDL key symbol
    KeySym keysym;
};
const MenuKey menuKeys[] = {
    {SDLK_RETURN, XK_Return}, {SDLK_SPACE, XK_space}, {SDLK_ESCAPE, XK_Escape},
    {SDLK_UP, XK_Up},         {SDLK_DOWN, XK_Down},
};

// Adds the menu keys the X server holds down; nothing when SDL draws somewhere else.
void addKeysHeldInX(std::vector<int32_t>& down) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
    Display* display = info.info.x11.display;
    char keymap[32] = {}; // one bit a keycode
    if (info.info.x11.lock_func) info.info.x11.lock_func();
    XQueryKeymap(display, keymap);
    for (const MenuKey& k : menuKeys) {
        const KeyCode code = XKeysymToKeycode(display, k.keysym);
        const bool held = code != 0 && (keymap[code / 8] >> (code % 8) & 1);
        if (held && std::find(down.begin(), down.end(), k.key) == down.end()) down.push_back(k.key);
    }
    if (info.info.x11.unlock_func) info.info.x11.unlock_func();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

std::vector<int32_t> keysHeldNow() {
    std::vector<int32_t> down;
    int count = 0;
    const Uint8* state = SDL_GetKeyState(&count);
    for (int key = 0; state && key < count; ++key)
        if (state[key]) down.push_back(key);
    addKeysHeldInX(down);
    return down;
}
