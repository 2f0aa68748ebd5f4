// audio/sound_bank.h — every sound the game plays, rendered by our own recipes into buffers at start.
//
// Sounds are mono floats at audioSampleRate, full scale 1; the mixer places them between the speakers.
// Each one-shot ends in silence, each loop joins its end to its start without a jump, and every peak
// lies well below full scale so a few together still leave the mixer headroom.
#pragma once

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr int32_t audioSampleRate = 44100; // frames per second of every buffer and of the device
constexpr int32_t footstepVariants = 4;    // footstep sounds, soundFootstep .. + footstepVariants - 1

enum SoundId {
    soundSelect,          // a unit was selected: a short bright blip
    soundOrder,           // an order was acknowledged: two rising notes
    soundOrderSubstitute, // the order went to a nearby cell instead: a falling, questioning figure
    soundFootstep,        // first of the footstep variants: a soft thud and scuff
    soundMenuMove = soundFootstep + footstepVariants, // the menu's highlight moved: a tick
    soundMenuChoice,                                  // a menu item was chosen
    soundDigEarth,   // a block of earth or grass was dug: a crunch
    soundDigStone,   // a block of stone was dug: a ringing clink
    soundDigWood,    // a trunk was dug: a chop
    soundDigLeaves,  // leaves were cleared: a rustle
    soundPlace,      // a block was placed: a thump and a tap
    soundTrained,    // a unit was trained: three rising notes
    soundNoStock,    // not enough material: two low falling buzzes
    soundWater,                                       // loop: lapping water with bubbles
    soundWind,                                        // loop: gusting wind
    soundCount
};

struct SoundBuffer {
    std::vector<float> samples; // mono, -1..1
    int32_t loops = 0;          // non-zero: plays from the start again after its last sample
};

struct SoundBank {
    SoundBuffer sounds[soundCount];
};

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

extern SoundBank soundBank; // the game's sounds, filled by synthesiseSoundBank at start-up

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Renders every sound into the bank, replacing what it held; the same samples on every call. Takes a
// few milliseconds.
void synthesiseSoundBank(SoundBank& bank);
