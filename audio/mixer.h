// audio/mixer.h — the mixer: a fixed set of voices and two ambience loops summed into 16-bit stereo.
//
// Two threads meet here. The game thread asks for sounds and sets the mixer's controls through the
// functions marked "game thread"; SDL's audio thread calls mixerRender for every buffer. They share only
// a single-producer, single-consumer ring of play requests and a few atomic words, so the audio thread
// never waits for a lock and never allocates. A test calls both sides from one thread and renders
// offline.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/sound_bank.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr int32_t mixerVoices = 16;    // one-shots sounding at once; a further one takes the oldest
constexpr int32_t mixerQueueSize = 64; // play requests waiting for the next buffer (a power of two)
constexpr float mixerCeiling = 0.89f;  // output peak the limiter holds, of full scale (about -1 dB)

// Who may take whose voice when all are busy: a request takes a voice of the lowest class sounding, if
// that is no higher than its own (the oldest such voice), and is dropped otherwise.
enum SoundClass { classFootstep, classEffect, classMenu };

enum AmbienceChannel { ambienceWater, ambienceWind, ambienceChannels };

struct Voice {
    const float* samples; // the sound's first sample; null while the voice is free
    int32_t length;       // frames
    int32_t position;     // next frame to play
    int32_t soundClass;   // SoundClass
    uint32_t started;     // start order, to find the oldest
    float left, right;    // gain per speaker: the request's level and pan together
    float fade;           // 1 while it plays; falls to 0 after the menu opens, and the voice is freed
};

struct AmbienceVoice {
    const float* samples; // the loop, or null when the bank has none
    int32_t length;       // frames
    int32_t position;     // next frame to play, always below length
    float level, pan;     // heard now; each follows its target at a bounded rate, so changes glide
};

struct PlayRequest {
    int32_t sound; // SoundId
    float level;   // 0..1 before the effects volume
    float pan;     // -1 left .. +1 right
};

// The game thread's latest wishes; the audio thread reads each word whole at the start of a buffer.
struct MixerControls {
    std::atomic<float> effectsGain;                     // amplitude of every one-shot, 0 when muted
    std::atomic<float> ambienceGain;                    // amplitude of the loops, 0 when muted
    std::atomic<int32_t> menuOpen;                      // non-zero: only menu sounds are heard
    std::atomic<float> ambienceLevel[ambienceChannels]; // target level 0..1 of each loop
    std::atomic<float> ambiencePan[ambienceChannels];   // target pan -1..1
};

struct Mixer {
    const SoundBank* bank;
    Voice voices[mixerVoices];
    AmbienceVoice ambience[ambienceChannels];
    PlayRequest queue[mixerQueueSize];
    std::atomic<uint32_t> written; // requests ever queued; only the game thread stores it
    std::atomic<uint32_t> taken;   // requests ever taken; only the audio thread stores it
    MixerControls controls;
    float effectsGain, ambienceGain; // applied now, gliding to the controls (audio thread only)
    float limiterGain;               // 1, or less while a loud moment would pass the ceiling
    uint32_t startCount;             // voices ever started
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// A mixer playing from `bank`, which must outlive it: no voice sounding, nothing queued, both volumes 1,
// the menu closed and both loops silent. Not while an audio thread renders from it.
void mixerInit(Mixer& m, const SoundBank& bank);

// Game thread: queues a one-shot. False when the sound is not a one-shot of the bank (a loop, empty, or
// out of range) or the queue is full; a request made while the menu is open is dropped unless it is a menu
// sound. A level or pan that is not a number counts as 0; both are clamped into range.
bool mixerPlay(Mixer& m, int32_t sound, float level, float pan);

// Game thread: the controls; each takes effect from the next buffer and glides there.
void mixerSetVolumes(Mixer& m, float effectsGain, float ambienceGain);
void mixerSetMenuOpen(Mixer& m, int32_t open);
void mixerSetAmbience(Mixer& m, int32_t channel, float level, float pan); // a channel out of range: nothing

// Audio thread: writes `frames` interleaved stereo frames (left, right) into `out`, taking the queued
// requests first. Peaks stay within mixerCeiling of full scale; with both volumes at 0 the output is
// exactly zero once the volumes have glided down (within one 50 ms glide).
void mixerRender(Mixer& m, int16_t* out, int32_t frames);

// Constant-power gains of a pan: -1 all left, 0 both 0.7071, +1 all right; not a number counts as 0.
void panGains(float pan, float& left, float& right);

// Which class a sound belongs to (SoundClass), by its SoundId.
int32_t soundClassOf(int32_t sound);
