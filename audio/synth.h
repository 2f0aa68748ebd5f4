// audio/synth.h — the synthesiser's parts: a seeded noise source, oscillators, envelopes and filters.
//
// Every part is a small value advanced one sample at a time, so a sound recipe is plain arithmetic over
// a buffer and renders the same samples on every run and machine. Frequencies are in Hz, times in
// seconds, sample rates in frames per second; levels are floats where 1 is full scale.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct Noise {
    uint32_t state; // xorshift32 state, never 0 (a zero seed is replaced by a fixed one)
};

enum Waveform { waveSine, waveSquare, waveSaw, waveTriangle };

struct Oscillator {
    Waveform wave;
    double phase; // in cycles, 0 <= phase < 1; kept in double so long loops do not drift in pitch
};

// Attack rises linearly to 1, decay falls to the sustain level, which holds until the gate closes;
// release then falls from the level reached to exactly 0.
struct Adsr {
    float attack;  // seconds
    float decay;   // seconds
    float sustain; // level 0..1
    float release; // seconds
};

struct OnePole {
    float coefficient; // share of the distance to the input covered per sample, 0..1
    float state;       // the low-passed signal
};

// A second-order section in transposed direct form II; coefficients normalised by a0.
struct Biquad {
    float b0, b1, b2, a1, a2;
    float z1, z2; // delay state
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

Noise makeNoise(uint32_t seed);

// Uniform in -1..1. Inline with the filters below: recipes call them for every sample.
inline float noiseNext(Noise& n) {
    uint32_t x = n.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    n.state = x;
    return (float)(x >> 8) * (2.0f / 16777216.0f) - 1.0f; // the top 24 bits are exact in a float
}

float noiseUniform(Noise& n, float lo, float hi); // uniform in lo..hi, for recipes' random choices

// The waveform's value at a phase in cycles; square and saw are the naive shapes (see oscillatorNext).
float waveAt(Waveform wave, double phase);

// The next sample at `frequency`, then advances the phase. Square and saw are band-limited by a
// polynomial step correction around their jumps, so high notes do not alias into whistles.
float oscillatorNext(Oscillator& o, float frequency, float sampleRate);

// The envelope's level `t` seconds after the note began, held for `gate` seconds. 0 before the start
// and from gate + release on; a gate shorter than attack + decay releases from wherever it got to.
float adsrAt(const Adsr& e, float t, float gate);

// A one-pole low-pass at `cutoff`; onePoleNext returns the low-passed sample (input minus it is the
// matching high-pass).
OnePole makeOnePole(float cutoff, float sampleRate);
inline float onePoleNext(OnePole& f, float x) {
    f.state += f.coefficient * (x - f.state);
    return f.state;
}

// Second-order filters after the usual analogue prototypes, with quality q (0.707 is flat). Setting
// new coefficients keeps the delay state, so a recipe may sweep the frequency while it runs.
void setLowPass(Biquad& f, float frequency, float q, float sampleRate);
void setHighPass(Biquad& f, float frequency, float q, float sampleRate);
void setBandPass(Biquad& f, float frequency, float q, float sampleRate); // 0 dB at the centre
inline float biquadNext(Biquad& f, float x) {
    float y = f.b0 * x + f.z1;
    f.z1 = f.b1 * x - f.a1 * y + f.z2;
    f.z2 = f.b2 * x - f.a2 * y;
    return y;
}
