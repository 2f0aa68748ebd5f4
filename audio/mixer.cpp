// audio/mixer.cpp — voices, ambience loops, the request ring and the limiter.
#include "audio/mixer.h"

#include <cmath>

namespace {

constexpr int32_t chunkFrames = 256; // frames mixed per pass; every glide moves once per chunk
constexpr float rate = (float)audioSampleRate;
// Glide rates, as the change per frame that crosses the whole range in the given time.
constexpr float volumeGlide = 1.0f / (0.05f * rate);   // a volume change or mute: 50 ms
constexpr float menuFadeGlide = 1.0f / (0.02f * rate); // game sounds leaving as the menu opens: 20 ms
constexpr float ambienceGlide = 1.0f / (0.6f * rate);  // a loop coming or going: 0.6 s
constexpr float panGlide = 2.0f / (0.5f * rate);       // a loop moving from one side to the other: 0.5 s
constexpr float limiterRelease = 1.0f / (0.25f * rate);

// `value` moved towards `target` by at most `most`.
float glide(float value, float target, float most) {
    if (target > value + most) return value + most;
    if (target < value - most) return value - most;
    return target;
}

// `value` with NaN made `fallback` and the rest clamped into lo..hi.
float clampOr(float value, float lo, float hi, float fallback) {
    if (!(value == value)) return fallback;
    return value < lo ? lo : (value > hi ? hi : value);
}

// A chunk's sum before the limiter, one plane per speaker so each adding loop runs straight.
struct Accumulator {
    float left[chunkFrames];
    float right[chunkFrames];
};

// Adds `count` samples into the accumulator from frame `at`, each speaker's gain moving in a straight
// line from its start by its step per frame.
void addRamped(Accumulator& acc, int32_t at, const float* samples, int32_t count, float left, float right,
               float leftStep, float rightStep) {
    float* toLeft = acc.left + at;
    float* toRight = acc.right + at;
    if (leftStep == 0.0f && rightStep == 0.0f) { // steady gains, the usual case: half the work
        for (int32_t i = 0; i < count; ++i) {
            toLeft[i] += samples[i] * left;
            toRight[i] += samples[i] * right;
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        toLeft[i] += samples[i] * left;
        toRight[i] += samples[i] * right;
        left += leftStep;
        right += rightStep;
    }
}

// A sample scaled to 16 bits: clamped to +-32767 (NaN too gives 32767, though no sum can hold one) and
// rounded half away from zero. Written without branches: it runs for every sample.
int16_t toSample(float v) {
    v = v < 32767.0f ? v : 32767.0f;
    v = v > -32767.0f ? v : -32767.0f;
    return (int16_t)(v + std::copysign(0.5f, v));
}

// ---------------------------------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------------------------------

// The voice a request of `soundClass` should take: a free one, else one of the lowest class busy, no
// higher than its own, the oldest of them; -1 when every voice is busy with something more important.
int32_t voiceFor(const Mixer& m, int32_t soundClass) {
    int32_t best = -1;
    for (int32_t v = 0; v < mixerVoices; ++v) {
        const Voice& voice = m.voices[v];
        if (!voice.samples) return v;
        if (voice.soundClass > soundClass) continue;
        if (best >= 0) {
            const Voice& held = m.voices[best];
            if (voice.soundClass > held.soundClass) continue;
            if (voice.soundClass == held.soundClass && (int32_t)(voice.started - held.started) >= 0) continue;
        }
        best = v;
    }
    return best;
}

void startRequests(Mixer& m, int32_t menuOpen) {
    uint32_t taken = m.taken.load(std::memory_order_relaxed);
    uint32_t written = m.written.load(std::memory_order_acquire);
    for (; taken != written; ++taken) {
        const PlayRequest r = m.queue[taken & (mixerQueueSize - 1)];
        int32_t soundClass = soundClassOf(r.sound);
        if (menuOpen && soundClass != classMenu) continue;
        const SoundBuffer& buffer = m.bank->sounds[r.sound];
        int32_t v = voiceFor(m, soundClass);
        if (v < 0 || buffer.samples.empty()) continue;
        Voice& voice = m.voices[v];
        float left, right;
        panGains(r.pan, left, right);
        voice = Voice{buffer.samples.data(),
                      (int32_t)buffer.samples.size(),
                      0,
                      soundClass,
                      m.startCount++,
                      left * r.level,
                      right * r.level,
                      1.0f};
    }
    m.taken.store(taken, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------------
// Mixing one chunk
// ---------------------------------------------------------------------------------------------------

void mixVoices(Mixer& m, Accumulator& acc, int32_t frames, float gainFrom, float gainTo, int32_t menuOpen) {
    for (Voice& voice : m.voices) {
        if (!voice.samples) continue;
        float fadeTo = voice.fade;
        if (menuOpen && voice.soundClass != classMenu)
            fadeTo = glide(voice.fade, 0.0f, menuFadeGlide * frames);
        float from = voice.fade * gainFrom, to = fadeTo * gainTo;
        int32_t count = voice.length - voice.position;
        if (count > frames) count = frames;
        if (from > 0.0f || to > 0.0f)
            addRamped(acc, 0, voice.samples + voice.position, count, voice.left * from, voice.right * from,
                      voice.left * (to - from) / frames, voice.right * (to - from) / frames);
        voice.position += count;
        voice.fade = fadeTo;
        if (voice.position >= voice.length || fadeTo <= 0.0f) voice.samples = nullptr;
    }
}

void mixAmbience(Mixer& m, Accumulator& acc, int32_t frames, float gainFrom, float gainTo, int32_t menuOpen) {
    for (int32_t c = 0; c < ambienceChannels; ++c) {
        AmbienceVoice& a = m.ambience[c];
        if (!a.samples) continue;
        float levelTo =
            glide(a.level, menuOpen ? 0.0f : m.controls.ambienceLevel[c].load(std::memory_order_relaxed),
                  ambienceGlide * frames);
        float panTo =
            glide(a.pan, m.controls.ambiencePan[c].load(std::memory_order_relaxed), panGlide * frames);
        float leftFrom, rightFrom, leftTo, rightTo;
        panGains(a.pan, leftFrom, rightFrom);
        panGains(panTo, leftTo, rightTo);
        leftFrom *= a.level * gainFrom, rightFrom *= a.level * gainFrom;
        leftTo *= levelTo * gainTo, rightTo *= levelTo * gainTo;
        a.level = levelTo, a.pan = panTo;
        if (leftFrom + rightFrom <= 0.0f && leftTo + rightTo <= 0.0f) { // silent: only the place moves on
            a.position = (int32_t)(((int64_t)a.position + frames) % a.length);
            continue;
        }
        float leftStep = (leftTo - leftFrom) / frames, rightStep = (rightTo - rightFrom) / frames;
        for (int32_t done = 0; done < frames;) { // in runs up to the loop's end
            int32_t count = a.length - a.position;
            if (count > frames - done) count = frames - done;
            addRamped(acc, done, a.samples + a.position, count, leftFrom + leftStep * done,
                      rightFrom + rightStep * done, leftStep, rightStep);
            done += count;
            a.position += count;
            if (a.position >= a.length) a.position = 0;
        }
    }
}

// The limiter takes a loud chunk down at once to the gain that keeps its peak at the ceiling, and
// recovers slowly; while recovering it never passes that gain either, so no sample exceeds the ceiling.
void limitAndStore(Mixer& m, const Accumulator& acc, int16_t* out, int32_t frames) {
    float peak = 0.0f;
    for (int32_t i = 0; i < frames; ++i) {
        float l = std::fabs(acc.left[i]), r = std::fabs(acc.right[i]);
        peak = l > peak ? l : peak;
        peak = r > peak ? r : peak;
    }
    float allowed = peak > mixerCeiling ? mixerCeiling / peak : 1.0f;
    float from = m.limiterGain, to = std::fmin(from + limiterRelease * frames, allowed);
    if (to < from) from = to;
    float step = (to - from) / frames;
    for (int32_t i = 0; i < frames; ++i) {
        float g = (from + step * (float)i) * 32767.0f;
        out[2 * i] = toSample(acc.left[i] * g);
        out[2 * i + 1] = toSample(acc.right[i] * g);
    }
    m.limiterGain = to;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

int32_t soundClassOf(int32_t sound) {
    if (sound >= soundFootstep && sound < soundFootstep + footstepVariants) return classFootstep;
    if (sound == soundMenuMove || sound == soundMenuChoice) return classMenu;
    return classEffect;
}

void panGains(float pan, float& left, float& right) {
    double angle = (clampOr(pan, -1.0f, 1.0f, 0.0f) + 1.0) * (3.141592653589793 / 4);
    left = (float)std::cos(angle);
    right = (float)std::sin(angle);
}

void mixerInit(Mixer& m, const SoundBank& bank) {
    m.bank = &bank;
    for (Voice& v : m.voices) v = Voice{};
    const int32_t loops[ambienceChannels] = {soundWater, soundWind};
    for (int32_t c = 0; c < ambienceChannels; ++c) {
        const SoundBuffer& b = bank.sounds[loops[c]];
        m.ambience[c] = AmbienceVoice{b.samples.empty() ? nullptr : b.samples.data(),
                                      (int32_t)b.samples.size(), 0, 0.0f, 0.0f};
        m.controls.ambienceLevel[c].store(0.0f);
        m.controls.ambiencePan[c].store(0.0f);
    }
    m.written.store(0);
    m.taken.store(0);
    m.controls.effectsGain.store(1.0f);
    m.controls.ambienceGain.store(1.0f);
    m.controls.menuOpen.store(0);
    m.effectsGain = m.ambienceGain = 1.0f;
    m.limiterGain = 1.0f;
    m.startCount = 0;
}

bool mixerPlay(Mixer& m, int32_t sound, float level, float pan) {
    if (sound < 0 || sound >= soundCount) return false;
    const SoundBuffer& buffer = m.bank->sounds[sound];
    if (buffer.loops || buffer.samples.empty()) return false;
    if (m.controls.menuOpen.load(std::memory_order_relaxed) && soundClassOf(sound) != classMenu) return false;
    uint32_t written = m.written.load(std::memory_order_relaxed);
    if (written - m.taken.load(std::memory_order_acquire) >= (uint32_t)mixerQueueSize) return false;
    m.queue[written & (mixerQueueSize - 1)] =
        PlayRequest{sound, clampOr(level, 0.0f, 1.0f, 0.0f), clampOr(pan, -1.0f, 1.0f, 0.0f)};
    m.written.store(written + 1, std::memory_order_release);
    return true;
}

void mixerSetVolumes(Mixer& m, float effectsGain, float ambienceGain) {
    m.controls.effectsGain.store(clampOr(effectsGain, 0.0f, 1.0f, 0.0f), std::memory_order_relaxed);
    m.controls.ambienceGain.store(clampOr(ambienceGain, 0.0f, 1.0f, 0.0f), std::memory_order_relaxed);
}

void mixerSetMenuOpen(Mixer& m, int32_t open) {
    m.controls.menuOpen.store(open ? 1 : 0, std::memory_order_relaxed);
}

void mixerSetAmbience(Mixer& m, int32_t channel, float level, float pan) {
    if (channel < 0 || channel >= ambienceChannels) return;
    m.controls.ambienceLevel[channel].store(clampOr(level, 0.0f, 1.0f, 0.0f), std::memory_order_relaxed);
    m.controls.ambiencePan[channel].store(clampOr(pan, -1.0f, 1.0f, 0.0f), std::memory_order_relaxed);
}

void mixerRender(Mixer& m, int16_t* out, int32_t frames) {
    if (!out || frames <= 0) return;
    const int32_t menuOpen = m.controls.menuOpen.load(std::memory_order_relaxed);
    const float effectsTarget = m.controls.effectsGain.load(std::memory_order_relaxed);
    const float ambienceTarget = m.controls.ambienceGain.load(std::memory_order_relaxed);
    startRequests(m, menuOpen);
    Accumulator acc;
    for (int32_t done = 0; done < frames; done += chunkFrames) {
        int32_t n = frames - done < chunkFrames ? frames - done : chunkFrames;
        for (int32_t i = 0; i < n; ++i) acc.left[i] = acc.right[i] = 0.0f;
        float effectsTo = glide(m.effectsGain, effectsTarget, volumeGlide * n);
        float ambienceTo = glide(m.ambienceGain, ambienceTarget, volumeGlide * n);
        mixVoices(m, acc, n, m.effectsGain, effectsTo, menuOpen);
        mixAmbience(m, acc, n, m.ambienceGain, ambienceTo, menuOpen);
        m.effectsGain = effectsTo, m.ambienceGain = ambienceTo;
        limitAndStore(m, acc, out + 2 * done, n);
    }
}
