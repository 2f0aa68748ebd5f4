// app/settings.h — what the player sets in the graphics, sound and layout menus, the window's size and the
// keys.
//
// The world mesh keeps its own smoothTerrain and hideFog flags for the build; these are the ones a
// settings file reads and writes, copied into the mesh before every rebuild.
#pragma once

#include <cstdint>

#include "audio/sound_settings.h"
#include "saves/key_bindings.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct Settings {
    int32_t swapControl;   // 0 or 1, handed to SDL_GL_SWAP_CONTROL; 1 waits for the refresh
    int32_t smoothTerrain; // truth value: the world mesh rounds off the blocky corners
    int32_t hideFog;       // truth value: the world mesh leaves the Fog faces out
    int32_t fullScreen;    // 0 windowed, -1 full screen
    int32_t invertColours; // 0 or -1: every finished screen is XOR-ed with white
    int32_t frameCap; // frames a second at most: 0 the display's refresh rate, -1 unlimited, else that many
    int32_t screenWidth;  // window width in pixels: requested, then what SDL granted
    int32_t screenHeight; // window height in pixels
    SoundSettings sound;  // effects and ambience volumes, mute
    KeyBindings keys;     // the key bound to each of the game's actions
    int32_t hudScale;     // the heads-up display's scale in percent: 100, 150 or 200
    int32_t minimapCorner; // the window corner the minimap floats in, a MinimapCorner
    int32_t edgeScrollWindowed; // 0 or -1: a window's edge pans the view too (full screen's always does)
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The settings at program start: an 800 x 600 window, smooth terrain, frames at the display's rate,
// the heads-up display at 1x with the minimap in the bottom left corner, edge scrolling in full
// screen only, everything else off.
inline Settings startSettings() {
    return Settings{0, -1, 0, 0, 0, 0, 800, 600, defaultSoundSettings, defaultKeyBindings(), 100, 1, 0};
}
