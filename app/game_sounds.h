// app/game_sounds.h — what the running game tells its sound: start and stop with SDL, the player's
// settings, each unit's step from where it is in the window, the view's ambience every frame, and the
// Sound menu.
//
// Everything here is safe without an audio device: the calls then cost next to nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "render/window_point.h"
#include "sim/commands.h"
#include "ui/menu.h"

struct Game;
struct WorldMesh;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// The water the player sees: whether any, and where it lies on the screen.
struct LakeView {
    int32_t inView; // truth value: the world mesh shows at least one Water face
    float pan;      // screenPan of the mean window column of the Water cells ahead of the eye; 0 for none
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// After every SDL_Init: the game's sound settings to the mixer, then the device (audioStart). Without a
// device the game goes on silent; the failure is said once on stderr.
void startGameSound(const Game& game);

// Before every SDL_Quit.
void stopGameSound();

// game.settings.sound to the mixer, as the Sound menu or a settings file read leaves it.
void applySoundSettings(const Game& game);

// A footstep for every unit that a tick's events say stepped, heard from its body's place in the window
// under this frame's camera.
void hearUnitSteps(const Game& game, const std::vector<SimEvent>& events);

// The sound of a change of the true world from block code `from` to `to`: a dig by the material dug
// (earth and grass, stone, trunk, leaves), a place for any block put into air or water; -1 for none.
int32_t workSoundOf(uint8_t from, uint8_t to);

// The work of a tick's events, each heard from where it happens: a dig or place per CellChanged (its
// old code from the match's change list), a trained unit where it appears, and "not enough material"
// when the player's place or train lacked it.
void hearWorkEvents(const Game& game, const std::vector<SimEvent>& events);

// The water of the view box's mesh as the camera sees it in a width x height window.
LakeView lakeInView(const WorldMesh& mesh, const Camera& camera, int32_t width, int32_t height);

// Once a frame, after the camera has moved: the water in view and the eye's height above its target
// set the ambience.
void updateAmbience(const Game& game);

// The "Sound" sub-menu: its entries name the volumes and mute as they stand, each choice changes
// game.settings.sound and is heard at once; until "Back" or until quitRequested is set.
void runSoundMenu(Game& game);
