// audio/sound_bank.cpp — the recipes of the game's sounds.
#include "audio/sound_bank.h"

#include <cmath>

#include "audio/synth.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

SoundBank soundBank;

namespace {

constexpr float rate = (float)audioSampleRate;
constexpr double twoPi = 6.283185307179586;
constexpr int32_t controlStep = 64; // samples between updates of a loop's slow controls

// ---------------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------------

int32_t framesOf(float seconds) { return (int32_t)(seconds * rate + 0.5f); }

// A buffer of `seconds` of silence.
void startBuffer(SoundBuffer& b, float seconds, int32_t loops) {
    b.samples.assign((size_t)framesOf(seconds), 0.0f);
    b.loops = loops;
}

// Scales the buffer so its largest magnitude is `peak`; a silent buffer stays silent.
void normalise(SoundBuffer& b, float peak) {
    float most = 0.0f;
    for (float s : b.samples) most = std::fabs(s) > most ? std::fabs(s) : most;
    if (most <= 0.0f) return;
    float scale = peak / most;
    for (float& s : b.samples) s *= scale;
}

// Brings the last `seconds` of a one-shot down to 0 in a straight line, so however a recipe's decay
// ends, the voice stops without a click.
void fadeTail(SoundBuffer& b, float seconds) {
    int32_t n = (int32_t)b.samples.size(), fade = framesOf(seconds);
    if (fade > n) fade = n;
    for (int32_t i = 0; i < fade; ++i) b.samples[(size_t)(n - 1 - i)] *= (float)i / (float)fade;
}

// The end of every one-shot recipe: a tail faded to silence, then the peak set.
void finishOneShot(SoundBuffer& b, float fadeSeconds, float peak) {
    fadeTail(b, fadeSeconds);
    normalise(b, peak);
}

// Takes the buzz off square notes: the whole buffer through a gentle low-pass at `cutoff`.
void soften(SoundBuffer& b, float cutoff) {
    Biquad f{};
    setLowPass(f, cutoff, 0.7f, rate);
    for (float& s : b.samples) s = biquadNext(f, s);
}

// A rendered loop holds `fade` samples more than the loop: they are what follows the last sample, so
// blending them over the first `fade` samples (equal power: the parts are uncorrelated noise) makes
// sample 0 the natural successor of the last, and the buffer is cut to the loop's length. Every slow
// control of a loop recipe repeats a whole number of times per loop, so the blend joins like with like.
void foldIntoLoop(SoundBuffer& b, int32_t loopFrames) {
    int32_t fade = (int32_t)b.samples.size() - loopFrames;
    for (int32_t i = 0; i < fade; ++i) {
        double angle = 0.5 * 3.141592653589793 * i / fade;
        b.samples[(size_t)i] = (float)(b.samples[(size_t)i] * std::sin(angle) +
                                       b.samples[(size_t)(loopFrames + i)] * std::cos(angle));
    }
    b.samples.resize((size_t)loopFrames);
}

// One note from `start` seconds: an oscillator gliding exponentially from `from` to `to` Hz over
// `glide` seconds, shaped by the envelope held for `gate`, added at `level`, with an optional second
// partial at `overtone` times the pitch and `overtoneLevel` of the level.
struct Note {
    float start;
    Waveform wave;
    float from, to, glide; // Hz, Hz, seconds
    Adsr envelope;
    float gate;  // seconds
    float level; // 0..1
    float overtone, overtoneLevel;
};

void addNote(SoundBuffer& b, const Note& n) {
    Oscillator main{n.wave, 0.0}, upper{waveSine, 0.0};
    int32_t first = framesOf(n.start), count = framesOf(n.gate + n.envelope.release);
    float ratio = n.to / n.from;
    for (int32_t i = 0; i < count && first + i < (int32_t)b.samples.size(); ++i) {
        float t = (float)i / rate;
        float along = n.glide > 0.0f ? std::fmin(t / n.glide, 1.0f) : 1.0f;
        float f = ratio == 1.0f ? n.from : n.from * std::pow(ratio, along);
        float v = oscillatorNext(main, f, rate);
        if (n.overtoneLevel > 0.0f) v += n.overtoneLevel * oscillatorNext(upper, f * n.overtone, rate);
        b.samples[(size_t)(first + i)] += n.level * adsrAt(n.envelope, t, n.gate) * v;
    }
}

// A decaying burst: 1 after a `rise`-second ramp, falling by e every `tau` seconds.
float burst(float t, float rise, float tau) {
    if (t < 0.0f) return 0.0f;
    return (t < rise ? t / rise : 1.0f) * std::exp(-t / tau);
}

// ---------------------------------------------------------------------------------------------------
// One-shots
// ---------------------------------------------------------------------------------------------------

const Adsr quickNote{0.003f, 0.03f, 0.5f, 0.05f};

// A bright blip gliding up.
const Note selectNotes[] = {
    {0.0f, waveSine, 1200, 1600, 0.025f, {0.002f, 0.03f, 0.35f, 0.05f}, 0.035f, 1.0f, 2.0f, 0.25f}};

// Two rising notes: understood.
const Note orderNotes[] = {
    {0.0f, waveTriangle, 587, 587, 0, {0.003f, 0.04f, 0.5f, 0.06f}, 0.05f, 1.0f, 2.0f, 0.3f},
    {0.07f, waveTriangle, 880, 880, 0, {0.003f, 0.04f, 0.5f, 0.09f}, 0.07f, 1.0f, 2.0f, 0.3f}};

// Squares down a fourth, then a step back up, as a shrug.
const Note substituteNotes[] = {
    {0.0f, waveSquare, 880, 880, 0, quickNote, 0.05f, 0.8f, 0, 0},
    {0.075f, waveSquare, 659, 659, 0, quickNote, 0.05f, 0.8f, 0, 0},
    {0.15f, waveSquare, 740, 700, 0.1f, {0.003f, 0.03f, 0.5f, 0.08f}, 0.06f, 0.8f, 0, 0}};

// A tick.
const Note menuMoveNotes[] = {
    {0.0f, waveSquare, 1046, 1046, 0, {0.001f, 0.015f, 0.2f, 0.03f}, 0.012f, 1.0f, 0, 0}};

// A chime of `seconds`: its notes, softened by a low-pass at `softenAt` Hz (0: not), faded and set to
// its peak.
template <size_t count>
void makeChime(SoundBuffer& b, float seconds, const Note (&notes)[count], float softenAt, float peak) {
    startBuffer(b, seconds, 0);
    for (const Note& n : notes) addNote(b, n);
    if (softenAt > 0) soften(b, softenAt);
    finishOneShot(b, 0.005f, peak);
}

// A low thud under a band of noise with a second, smaller scuff as the heel rolls to the toe, and a
// touch of grit. The variants differ in pitch, band and timing so a walk does not drone.
void makeFootstep(SoundBuffer& b, int32_t variant) {
    startBuffer(b, 0.12f, 0);
    Noise noise = makeNoise(0x51ED2701u + 7919u * (uint32_t)variant);
    Biquad band{}, grit{};
    setBandPass(band, 380.0f + 95.0f * (float)((variant * 3) % footstepVariants), 1.1f, rate);
    setHighPass(grit, 2500.0f, 0.7f, rate);
    Oscillator thud{waveSine, 0.0};
    float thudPitch = 88.0f + 11.0f * (float)variant;
    float scuffAt = 0.03f + 0.006f * (float)((variant + 1) % footstepVariants);
    for (size_t i = 0; i < b.samples.size(); ++i) {
        float t = (float)i / rate;
        float n = noiseNext(noise);
        float body = 0.6f * burst(t, 0.0015f, 0.018f) *
                     oscillatorNext(thud, thudPitch * (1.0f - 0.3f * std::fmin(t / 0.05f, 1.0f)), rate);
        float crunch = biquadNext(band, n) *
                       (0.8f * burst(t, 0.002f, 0.022f) + 0.35f * burst(t - scuffAt, 0.002f, 0.015f));
        float grain = 0.15f * burst(t, 0.0005f, 0.004f) * biquadNext(grit, n);
        b.samples[i] = body + crunch + grain;
    }
    finishOneShot(b, 0.01f, 0.3f);
}

// A struck block: a band of noise at `band` Hz over a sine body at `body` Hz gliding down by a third,
// both decaying by e every `tau` seconds, with `ring` partials (1, 1.5 and 2.3 times `body`) for a
// hard material.
struct Strike {
    float seconds;
    uint32_t seed;
    float band, q;   // Hz, and the band's sharpness
    float body;      // Hz
    float bodyLevel; // 0..1
    float tau;       // seconds
    float rise;      // seconds of the attack: a rustle swells, a blow is at once
    int32_t ring;    // truth value
};

void makeStrike(SoundBuffer& b, const Strike& k) {
    startBuffer(b, k.seconds, 0);
    Noise noise = makeNoise(k.seed);
    Biquad band{};
    setBandPass(band, k.band, k.q, rate);
    Oscillator tone{waveSine, 0.0}, second{waveSine, 0.0}, third{waveSine, 0.0};
    for (size_t i = 0; i < b.samples.size(); ++i) {
        const float t = (float)i / rate;
        const float pitch = k.body * (1.0f - 0.3f * std::fmin(t / k.seconds, 1.0f));
        float v = biquadNext(band, noiseNext(noise)) * burst(t, k.rise, k.tau);
        v += k.bodyLevel * burst(t, 0.001f, k.tau * 0.8f) * oscillatorNext(tone, pitch, rate);
        if (k.ring)
            v += 0.4f * burst(t, 0.001f, k.tau * 2.0f) *
                 (oscillatorNext(second, k.body * 1.5f, rate) + 0.6f * oscillatorNext(third, k.body * 2.3f, rate));
        b.samples[i] = v;
    }
    finishOneShot(b, 0.02f, 0.45f);
}

const Strike digEarth{0.25f, 0xD16E0001u, 260, 0.9f, 90, 0.7f, 0.05f, 0.002f, 0};
const Strike digStone{0.3f, 0xD16E0002u, 2400, 2.0f, 1250, 0.5f, 0.05f, 0.001f, 1};
const Strike digWood{0.22f, 0xD16E0003u, 900, 1.4f, 170, 0.8f, 0.035f, 0.001f, 0};
const Strike digLeaves{0.3f, 0xD16E0004u, 4200, 0.6f, 300, 0.0f, 0.08f, 0.06f, 0};
const Strike placeBlock{0.18f, 0xD16E0005u, 700, 1.0f, 120, 0.9f, 0.03f, 0.001f, 0};

// Three triangles up a major triad, the last held: someone new.
const Note trainedNotes[] = {
    {0.0f, waveTriangle, 523, 523, 0, {0.003f, 0.04f, 0.5f, 0.06f}, 0.06f, 1.0f, 2.0f, 0.3f},
    {0.09f, waveTriangle, 659, 659, 0, {0.003f, 0.04f, 0.5f, 0.06f}, 0.06f, 1.0f, 2.0f, 0.3f},
    {0.18f, waveTriangle, 784, 784, 0, {0.003f, 0.05f, 0.6f, 0.12f}, 0.1f, 1.0f, 2.0f, 0.3f}};

// Two low squares falling, softened: not possible.
const Note noStockNotes[] = {
    {0.0f, waveSquare, 220, 220, 0, quickNote, 0.09f, 0.8f, 0, 0},
    {0.14f, waveSquare, 175, 165, 0.1f, {0.003f, 0.03f, 0.5f, 0.08f}, 0.1f, 0.8f, 0, 0}};

// A fifth of saws whose brightness closes as it sounds, and the octave above a moment later.
void makeMenuChoice(SoundBuffer& b) {
    startBuffer(b, 0.16f, 0);
    const Adsr e{0.002f, 0.05f, 0.4f, 0.08f};
    addNote(b, {0.0f, waveSaw, 523, 523, 0, e, 0.06f, 0.6f, 0, 0});
    addNote(b, {0.0f, waveSaw, 784, 784, 0, e, 0.06f, 0.4f, 0, 0});
    addNote(b, {0.04f, waveSine, 1046, 1046, 0, {0.002f, 0.03f, 0.4f, 0.06f}, 0.04f, 0.35f, 0, 0});
    Biquad closing{};
    for (size_t i = 0; i < b.samples.size(); ++i) {
        if (i % controlStep == 0) {
            float along = (float)i / (float)b.samples.size();
            setLowPass(closing, 3500.0f * std::pow(900.0f / 3500.0f, along), 0.8f, rate);
        }
        b.samples[i] = biquadNext(closing, b.samples[i]);
    }
    finishOneShot(b, 0.005f, 0.45f);
}

// ---------------------------------------------------------------------------------------------------
// Loops
// ---------------------------------------------------------------------------------------------------

// sin(2 pi (cycles * along + offset)): a slow control repeating `cycles` times per loop.
float cyclic(double along, int32_t cycles, double offset) {
    return (float)std::sin(twoPi * (cycles * along + offset));
}

// A wash of low noise breathing twice per loop, a lapping band that swells three times, and bubbles:
// short sines rising in pitch, placed around the loop so one that starts near the end finishes at the
// start.
void makeWater(SoundBuffer& b) {
    const int32_t loop = framesOf(4.0f);
    startBuffer(b, 4.3f, 1);
    Noise noise = makeNoise(0xA7E12u);
    Biquad wash{}, lap{};
    setLowPass(wash, 500, 0.7f, rate);
    setBandPass(lap, 900, 2.0f, rate);
    OnePole rumble = makeOnePole(80, rate);
    auto washAt = [&](size_t i) {
        double along = (double)i / loop;
        return 0.7f + 0.2f * cyclic(along, 2, 0) + 0.1f * cyclic(along, 5, 0.3);
    };
    auto lapAt = [&](size_t i) {
        float swell = 0.5f + 0.5f * cyclic((double)i / loop, 3, 0.1);
        return 0.6f * swell * swell;
    };
    float washLevel = 0, washStep = 0, lapLevel = 0, lapStep = 0;
    for (size_t i = 0; i < b.samples.size(); ++i) {
        if (i % controlStep == 0) { // the controls move in straight lines between their values every step
            washLevel = washAt(i), washStep = (washAt(i + controlStep) - washLevel) / controlStep;
            lapLevel = lapAt(i), lapStep = (lapAt(i + controlStep) - lapLevel) / controlStep;
        }
        float w = biquadNext(wash, noiseNext(noise));
        w -= onePoleNext(rumble, w);
        float l = biquadNext(lap, noiseNext(noise));
        b.samples[i] = washLevel * w + lapLevel * l;
        washLevel += washStep, lapLevel += lapStep;
    }
    foldIntoLoop(b, loop);

    Noise chance = makeNoise(0xB0BB1Eu);
    for (int32_t bubble = 0; bubble < 22; ++bubble) {
        int32_t at = (int32_t)noiseUniform(chance, 0.0f, (float)loop);
        float pitch = noiseUniform(chance, 350.0f, 1100.0f), length = noiseUniform(chance, 0.02f, 0.06f);
        float level = noiseUniform(chance, 0.15f, 0.35f);
        Oscillator tone{waveSine, 0.0};
        for (int32_t i = 0, n = framesOf(length); i < n; ++i) {
            float t = (float)i / rate;
            float v = level * burst(t, 0.001f, length / 4) *
                      oscillatorNext(tone, pitch * (1 + 2.5f * t / length), rate);
            b.samples[(size_t)((at + i) % loop)] += v;
        }
    }
    normalise(b, 0.4f);
}

// Noise through a band that wanders between about 200 and 700 Hz, a thin whistle above it that comes
// with the gusts, and a low rumble; the gusts swell twice per loop with a flutter on top.
void makeWind(SoundBuffer& b) {
    const int32_t loop = framesOf(6.0f);
    startBuffer(b, 6.4f, 1);
    Noise noise = makeNoise(0x3E7Du);
    Biquad band{}, whistle{}, rumble{};
    setLowPass(rumble, 150, 0.7f, rate);
    auto gustAt = [&](size_t i) {
        double along = (double)i / loop;
        return 0.55f + 0.3f * cyclic(along, 2, 0.08) + 0.15f * cyclic(along, 7, 0);
    };
    float gust = 0, gustStep = 0;
    for (size_t i = 0; i < b.samples.size(); ++i) {
        if (i % controlStep == 0) {
            double along = (double)i / loop;
            setBandPass(band, 420.0f + 200.0f * cyclic(along, 1, 0) + 90.0f * cyclic(along, 4, 0.15), 1.2f,
                        rate);
            setBandPass(whistle, 1200.0f + 300.0f * cyclic(along, 3, 0.4), 6.0f, rate);
            gust = gustAt(i), gustStep = (gustAt(i + controlStep) - gust) / controlStep;
        }
        float n = noiseNext(noise);
        b.samples[i] = gust * biquadNext(band, n) + 0.8f * gust * gust * biquadNext(whistle, n) +
                       0.5f * biquadNext(rumble, n);
        gust += gustStep;
    }
    foldIntoLoop(b, loop);
    normalise(b, 0.4f);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

void synthesiseSoundBank(SoundBank& bank) {
    makeChime(bank.sounds[soundSelect], 0.09f, selectNotes, 0, 0.45f);
    makeChime(bank.sounds[soundOrder], 0.24f, orderNotes, 0, 0.5f);
    makeChime(bank.sounds[soundOrderSubstitute], 0.3f, substituteNotes, 1800, 0.5f);
    for (int32_t v = 0; v < footstepVariants; ++v) makeFootstep(bank.sounds[soundFootstep + v], v);
    makeChime(bank.sounds[soundMenuMove], 0.05f, menuMoveNotes, 2500, 0.3f);
    makeMenuChoice(bank.sounds[soundMenuChoice]);
    makeStrike(bank.sounds[soundDigEarth], digEarth);
    makeStrike(bank.sounds[soundDigStone], digStone);
    makeStrike(bank.sounds[soundDigWood], digWood);
    makeStrike(bank.sounds[soundDigLeaves], digLeaves);
    makeStrike(bank.sounds[soundPlace], placeBlock);
    makeChime(bank.sounds[soundTrained], 0.4f, trainedNotes, 0, 0.45f);
    makeChime(bank.sounds[soundNoStock], 0.35f, noStockNotes, 1200, 0.45f);
    makeWater(bank.sounds[soundWater]);
    makeWind(bank.sounds[soundWind]);
}
