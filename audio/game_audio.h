// audio/game_audio.h — what the game calls to be heard, and when. Main thread only.
//
//   start-up, after SDL_Init        audioStart(settings)    synthesises the sounds, opens the device
//   before any SDL_Quit             audioShutdown()         (the full-screen switch too: audioStart
//                                                            again after its SDL_Init)
//   units became selected           audioUnitSelected()
//   an order was given              audioOrderGiven(substituted)  non-zero when it went to another cell
//   a unit stepped into a cell      audioUnitStepped(x, y, width, height)  its window pixel and the window
//   a block was dug or placed,      audioWorldSound(sound, x, y, width, height)  from its window pixel
//     a unit trained
//   a place lacked material         audioNoStock()
//   every game frame                audioUpdateAmbience(lakeInView, lakePan, eyeHeight)
//   a menu shows / the game resumes audioMenuOpened() / audioMenuClosed()
//   the menu's highlight moved      audioMenuMove()
//   a menu item was chosen          audioMenuChoice()
//   the sound settings changed      audioApplySettings(settings)  (the Sound menu, a settings file read)
//
// The Sound sub-menu shows soundMenuEntries(settings) and passes each choice to
// applySoundMenuChoice(settings, item), then calls audioApplySettings(settings); its own moves and
// choices sound through audioMenuMove and audioMenuChoice like every menu's. The settings are the
// caller's record: the mixer keeps only the volumes they give.
//
// Without an audio device every call is still safe and costs next to nothing: the game runs as it
// would without sound, and the failure to open one is said once on stderr.
#pragma once

#include <cstdint>

#include "audio/mixer.h"
#include "audio/sound_settings.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

extern Mixer audioMixer;        // the game's mixer, rendered by SDL's audio thread while the device is open
extern int32_t audioDeviceOpen; // non-zero while SDL's audio device plays audioMixer

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Synthesises the sound bank (the first time only), readies audioMixer with the settings and the menu
// state, and opens SDL's audio device at 44100 Hz, 16-bit stereo, starting the audio subsystem itself
// when SDL_Init did not. True when the device plays. False when there is none: one line on stderr the
// first time, and SDL's and the sound library's own complaints kept off it (stderr goes to /dev/null
// while the device opens, so call it before other threads have anything to say). Calling it again while the
// device is open does nothing; after an SDL_Quit that skipped audioShutdown it opens the device anew.
bool audioStart(const SoundSettings& settings);

// Closes the device (and the audio subsystem, when audioStart started it). The mixer and the settings
// stay as they are for the next audioStart.
void audioShutdown();

void audioUnitSelected();
void audioOrderGiven(int32_t substituted);

// A footstep from the unit's place in the window (pixels from the top-left; off the window for a unit
// not in view or behind the eye): quiet, panned to its side, fading out with its distance off screen,
// a different variant from the last and a little varied in level.
void audioUnitStepped(float screenX, float screenY, int32_t screenWidth, int32_t screenHeight);

// A sound of the world (soundDigEarth .. soundTrained) from its place in the window, as a footstep is
// heard: panned to its side and fading out with its distance off screen, but louder.
void audioWorldSound(int32_t sound, float screenX, float screenY, int32_t screenWidth, int32_t screenHeight);

// The player asked for a block the stock does not hold: heard in the middle, as the game's answer.
void audioNoStock();

// The ambience's targets for this frame: water while a lake is in the view box, heard from `lakePan`
// (screenPan of the water's place in the window), and wind by windLevel of the eye's height above the
// view target in cells. The mixer glides to them, so calling this every frame is cheap and smooth.
void audioUpdateAmbience(int32_t lakeInView, float lakePan, float eyeHeight);

// While a menu is open only the menu's own sounds are heard: the game's sounds fade out and the
// ambience fades down; closing it lets the ambience back.
void audioMenuOpened();
void audioMenuClosed();
void audioMenuMove();
void audioMenuChoice();

// Sends the settings to the mixer, brought into range: the volumes (glided) and mute.
void audioApplySettings(const SoundSettings& settings);

// The settings the mixer last took, brought into range: what audioApplySettings was last given.
SoundSettings audioAppliedSettings();
