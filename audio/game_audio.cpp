// audio/game_audio.cpp — the game's sounds on SDL's audio device.
#include "audio/game_audio.h"

#include <SDL.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "audio/placement.h"
#include "audio/synth.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

Mixer audioMixer;
int32_t audioDeviceOpen = 0;

namespace {

// Levels of the game's sounds before the effects volume; footsteps sit well under the signals.
constexpr float selectLevel = 0.8f, orderLevel = 0.9f, footstepLevel = 0.45f, menuLevel = 0.8f;
constexpr float worldLevel = 0.8f; // digging, placing, training
constexpr float waterLevel = 0.7f, windLevelScale = 0.8f;

int32_t soundReady = 0;       // the bank is synthesised and audioMixer set up
SoundSettings applied = defaultSoundSettings; // the settings the mixer last took, for a device re-opened
int32_t menuIsOpen = 0;       // as the game last said, kept across a device re-opening
int32_t startedSubsystem = 0; // audioStart started SDL's audio subsystem
int32_t failureReported = 0;  // the one line on stderr has been written
int32_t lastFootstep = -1;    // variant index last played
Noise footstepChance = makeNoise(0xF007u);

// SDL's audio thread.
void fillAudio(void*, Uint8* stream, int length) {
    mixerRender(audioMixer, reinterpret_cast<int16_t*>(stream), length / 4);
}

// Sends stderr to /dev/null until restoreStderr: an absent device makes the sound library under SDL
// print a screenful of lines, and the game's own single line says all a player needs. Returns the saved
// descriptor, -1 when nothing was redirected.
int quietStderr() {
    std::fflush(stderr);
    int saved = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (saved < 0 || null < 0) {
        if (saved >= 0) close(saved);
        if (null >= 0) close(null);
        return -1;
    }
    dup2(null, 2);
    close(null);
    return saved;
}

void restoreStderr(int saved) {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
}

void reportFailure(const char* what) {
    if (failureReported) return;
    failureReported = 1;
    std::fprintf(stderr, "No sound: %s (%s)\n", what, SDL_GetError());
}

void play(int32_t sound, float level, float pan) {
    if (soundReady) mixerPlay(audioMixer, sound, level, pan);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool audioStart(const SoundSettings& settings) {
    // An SDL_Quit since the last start closed the device and the subsystem behind the game's back.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) audioDeviceOpen = 0, startedSubsystem = 0;
    if (audioDeviceOpen) return true;
    if (!soundReady) synthesiseSoundBank(soundBank);
    mixerInit(audioMixer, soundBank);
    soundReady = 1;
    audioApplySettings(settings);
    mixerSetMenuOpen(audioMixer, menuIsOpen);

    int saved = quietStderr();
    bool ok = true;
    const char* failed = nullptr;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
            startedSubsystem = 1;
        else
            ok = false, failed = "the audio subsystem did not start";
    }
    if (ok) {
        SDL_AudioSpec wanted = {};
        wanted.freq = audioSampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 1024; // about 23 ms a buffer
        wanted.callback = fillAudio;
        // No granted format asked back: SDL converts to whatever the device takes, so the mixer always
        // writes this one.
        if (SDL_OpenAudio(&wanted, nullptr) != 0) ok = false, failed = "no audio device opened";
    }
    restoreStderr(saved);
    if (!ok) {
        reportFailure(failed);
        if (startedSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO), startedSubsystem = 0;
        return false;
    }
    audioDeviceOpen = 1;
    SDL_PauseAudio(0);
    return true;
}

void audioShutdown() {
    if (audioDeviceOpen) SDL_CloseAudio();
    audioDeviceOpen = 0;
    if (startedSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    startedSubsystem = 0;
}

void audioUnitSelected() { play(soundSelect, selectLevel, 0.0f); }

void audioOrderGiven(int32_t substituted) {
    play(substituted ? soundOrderSubstitute : soundOrder, orderLevel, 0.0f);
}

void audioUnitStepped(float screenX, float screenY, int32_t screenWidth, int32_t screenHeight) {
    float level = onScreenLevel(screenX, screenY, screenWidth, screenHeight);
    if (!soundReady || level <= 0.0f) return;
    int32_t variant = (int32_t)noiseUniform(footstepChance, 0.0f, (float)(footstepVariants - 1));
    if (variant >= lastFootstep) variant += 1; // any variant but the last one, each as likely
    if (variant >= footstepVariants) variant = 0;
    lastFootstep = variant;
    level *= footstepLevel * noiseUniform(footstepChance, 0.8f, 1.0f);
    play(soundFootstep + variant, level, screenPan(screenX, screenWidth));
}

void audioWorldSound(int32_t sound, float screenX, float screenY, int32_t screenWidth, int32_t screenHeight) {
    const float level = onScreenLevel(screenX, screenY, screenWidth, screenHeight);
    if (!soundReady || level <= 0.0f) return;
    play(sound, level * worldLevel, screenPan(screenX, screenWidth));
}

void audioNoStock() { play(soundNoStock, orderLevel, 0.0f); }

void audioUpdateAmbience(int32_t lakeInView, float lakePan, float eyeHeight) {
    if (!soundReady) return;
    mixerSetAmbience(audioMixer, ambienceWater, lakeInView ? waterLevel : 0.0f, lakePan);
    mixerSetAmbience(audioMixer, ambienceWind, windLevelScale * windLevel(eyeHeight), 0.0f);
}

void audioMenuOpened() {
    menuIsOpen = 1;
    if (soundReady) mixerSetMenuOpen(audioMixer, 1);
}

void audioMenuClosed() {
    menuIsOpen = 0;
    if (soundReady) mixerSetMenuOpen(audioMixer, 0);
}

void audioMenuMove() { play(soundMenuMove, menuLevel, 0.0f); }
void audioMenuChoice() { play(soundMenuChoice, menuLevel, 0.0f); }

void audioApplySettings(const SoundSettings& settings) {
    applied = validSoundSettings(settings);
    if (!soundReady) return;
    const SoundSettings& s = applied;
    mixerSetVolumes(audioMixer, s.muted ? 0.0f : volumeGain(s.effectsVolume),
                    s.muted ? 0.0f : volumeGain(s.ambienceVolume));
}

SoundSettings audioAppliedSettings() { return applied; }
