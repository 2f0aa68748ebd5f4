// audio/sound_settings.h — the player's sound settings and the "Sound" sub-menu's model.
//
// The record is what a settings file keeps; the menu functions are pure, so the menu that shows them
// only draws the labels and passes the chosen item back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct SoundSettings {
    int32_t effectsVolume;  // percent, 0..100 in steps of 10: selection, orders, footsteps, menus
    int32_t ambienceVolume; // percent, 0..100 in steps of 10: water and wind
    int32_t muted;          // non-zero: nothing is heard, whatever the volumes
};

constexpr SoundSettings defaultSoundSettings = {80, 60, 0};
constexpr int32_t volumeStep = 10; // percent per choice of a volume item

enum SoundMenuItem { soundItemEffects = 1, soundItemAmbience, soundItemMute, soundItemBack };

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The settings brought into range, for a record read from a file: each volume clamped to 0..100 and
// rounded to the nearest step, muted made 0 or 1.
SoundSettings validSoundSettings(SoundSettings s);

// The amplitude a volume gives: (percent / 100) squared, so equal steps sound roughly equally far
// apart; 0 for 0% and below, 1 for 100% and above.
float volumeGain(int32_t percent);

// The menu's entries as they stand: [0] the title "Sound", then "Effects Volume N%",
// "Ambience Volume N%", "Mute" (or "Unmute" while muted) and "Back".
std::vector<std::string> soundMenuEntries(const SoundSettings& s);

// Carries out a choice of the menu's item: a volume goes up one step, from 100% round to 0%; the mute
// item switches muting. Returns 0 for "Back" (leave the menu) and 1 for any other item, which shows the
// menu again; an item outside 1..4 changes nothing.
int32_t applySoundMenuChoice(SoundSettings& s, int32_t item);

// Left (-1) or Right (+1) on a volume item: one step down or up, held at 0% and 100% (no wrap).
// Any other item changes nothing.
void stepSoundVolume(SoundSettings& s, int32_t item, int32_t direction);
