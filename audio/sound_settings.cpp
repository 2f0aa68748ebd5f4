// audio/sound_settings.cpp — the sound settings and their sub-menu.
#include "audio/sound_settings.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

namespace {

// Labels, both kinds of step and the record check all take volumes through here, so a stored value
// off the steps is shown and changed as its nearest step.
int32_t validVolume(int32_t percent) {
    if (percent <= 0) return 0;
    if (percent >= 100) return 100;
    // Half a step added before the integer division rounds to nearest, halves up: 84 gives 89 / 10
    // * 10 = 80, 85 gives 90.
    return (percent + volumeStep / 2) / volumeStep * volumeStep;
}

// One step up from the volume's valid value, from 100% round to 0%.
int32_t nextVolume(int32_t percent) {
    int32_t valid = validVolume(percent);
    // A stored 95 already counts as 100, so it wraps to 0.
    return valid >= 100 ? 0 : valid + volumeStep;
}

std::string volumeLabel(const char* name, int32_t percent) {
    return std::string(name) + " " + std::to_string(validVolume(percent)) + "%";
}

} // namespace

SoundSettings validSoundSettings(SoundSettings s) {
    return SoundSettings{validVolume(s.effectsVolume), validVolume(s.ambienceVolume), s.muted ? 1 : 0};
}

float volumeGain(int32_t percent) {
    if (percent <= 0) return 0.0f;
    if (percent >= 100) return 1.0f;
    // The raw percent is used, not its nearest step: 85 gives 0.7225.
    float share = (float)percent / 100.0f;
    return share * share;
}

std::vector<std::string> soundMenuEntries(const SoundSettings& s) {
    // The order must match SoundMenuItem, whose values index this list past the title at 0.
    return {"Sound", volumeLabel("Effects Volume", s.effectsVolume),
            volumeLabel("Ambience Volume", s.ambienceVolume), s.muted ? "Unmute" : "Mute", "Back"};
}

int32_t applySoundMenuChoice(SoundSettings& s, int32_t item) {
    switch (item) {
    case soundItemEffects:
        s.effectsVolume = nextVolume(s.effectsVolume);
        return 1;
    case soundItemAmbience:
        s.ambienceVolume = nextVolume(s.ambienceVolume);
        return 1;
    case soundItemMute:
        s.muted = s.muted ? 0 : 1;
        return 1;
    case soundItemBack:
        return 0;
    default:
        return 1;
    }
}

// The valid value first, so that a file's 85% steps to 80% or 100%, never off the steps.
static int32_t steppedVolume(int32_t percent, int32_t direction) {
    // Only the sign of direction counts, and 0 steps up.
    const int32_t next = validVolume(percent) + (direction < 0 ? -volumeStep : volumeStep);
    return next < 0 ? 0 : next > 100 ? 100 : next;
}

void stepSoundVolume(SoundSettings& s, int32_t item, int32_t direction) {
    // The field is rewritten even at an end: 97 stepped up counts as 100, reaches 110 and is
    // stored as 100.
    if (item == soundItemEffects) s.effectsVolume = steppedVolume(s.effectsVolume, direction);
    if (item == soundItemAmbience) s.ambienceVolume = steppedVolume(s.ambienceVolume, direction);
}
