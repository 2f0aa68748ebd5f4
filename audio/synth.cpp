// audio/synth.cpp — noise, oscillators, envelopes and filters.
#include "audio/synth.h"

#include <cmath>

namespace {
constexpr double twoPi = 6.283185307179586;
}

// ---------------------------------------------------------------------------------------------------
// Noise
// ---------------------------------------------------------------------------------------------------

Noise makeNoise(uint32_t seed) { return Noise{seed ? seed : 0x9E3779B9u}; }

// Shifts the noise from -1..1 to 0..2, then halves it into a share of the range: with lo 350 and
// hi 1100, a noise value of 0 gives 725.
float noiseUniform(Noise& n, float lo, float hi) { return lo + (hi - lo) * 0.5f * (noiseNext(n) + 1.0f); }

// ---------------------------------------------------------------------------------------------------
// Oscillators
// ---------------------------------------------------------------------------------------------------

float waveAt(Waveform wave, double phase) {
    // Phase 0 is where the sine crosses zero going up, but where the saw and triangle are at -1.
    // The triangle peaks at phase 0.5.
    switch (wave) {
    case waveSine:
        return (float)std::sin(twoPi * phase);
    case waveSquare:
        return phase < 0.5 ? 1.0f : -1.0f;
    case waveSaw:
        return (float)(2.0 * phase - 1.0);
    case waveTriangle:
        return (float)(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
    }
    return 0.0f;
}

namespace {

// The correction that rounds a unit step over one sample either side of it; t is the phase distance
// from the step in cycles and dt the phase advance per sample.
double polyBlep(double t, double dt) {
    // Just after the step: the correction starts at -1 and fades to 0 one sample later. With dt =
    // 0.1, t = 0.05 gives -0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // Just before the step, where the phase is about to wrap: t = 0.95 with the same dt gives
    // +0.25, mirroring the other side.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

float oscillatorNext(Oscillator& o, float frequency, float sampleRate) {
    double dt = (double)frequency / sampleRate;
    if (!(dt > 0.0)) dt = 0.0; // a negative or NaN frequency holds the phase
    if (dt > 0.5) dt = 0.5;    // above Nyquist nothing meaningful remains
    double value = waveAt(o.wave, o.phase);
    if (dt > 0.0) {
        // The saw drops by 2 at the wrap, so the correction for a rise is subtracted. At phase 0
        // this turns -1 into 0, the middle of the jump.
        if (o.wave == waveSaw) value -= polyBlep(o.phase, dt);
        if (o.wave == waveSquare) {
            value += polyBlep(o.phase, dt);
            // The square also falls at phase 0.5. Shifting by half a cycle and wrapping moves that
            // edge to 0, where polyBlep expects a step.
            double half = o.phase + 0.5;
            value -= polyBlep(half - std::floor(half), dt);
        }
    }
    o.phase += dt;
    // One subtraction is enough because dt is at most 0.5 and the phase was below 1.
    if (o.phase >= 1.0) o.phase -= 1.0;
    return (float)value;
}

// ---------------------------------------------------------------------------------------------------
// Envelopes
// ---------------------------------------------------------------------------------------------------

namespace {

float heldLevel(const Adsr& e, float t) {
    // With an attack of 0 this test fails for t = 0, so the division is never reached; the decay
    // test below works the same way.
    if (t < e.attack) return t / e.attack;
    t -= e.attack;
    if (t < e.decay) return 1.0f + (e.sustain - 1.0f) * (t / e.decay);
    return e.sustain;
}

} // namespace

float adsrAt(const Adsr& e, float t, float gate) {
    if (!(t >= 0.0f)) return 0.0f;
    if (t < gate) return heldLevel(e, t);
    float r = t - gate;
    // A release of 0 returns here, before the division by it.
    if (!(r < e.release)) return 0.0f;
    float fall = 1.0f - r / e.release;
    // Starts from the level held at the gate, so there is no jump when release begins. Halfway
    // through, a quarter of that level remains.
    return heldLevel(e, gate) * fall * fall; // the square eases into silence without a corner
}

// ---------------------------------------------------------------------------------------------------
// Filters
// ---------------------------------------------------------------------------------------------------

OnePole makeOnePole(float cutoff, float sampleRate) {
    // The exponential makes the step response the same in time at any sample rate: 80 Hz at 44100
    // gives a coefficient of about 0.0113.
    return OnePole{(float)(1.0 - std::exp(-twoPi * cutoff / sampleRate)), 0.0f};
}

namespace {

// The shared half of the second-order designs: cos(w0) and alpha for a frequency kept below Nyquist.
void prototype(float frequency, float q, float sampleRate, double& cosW, double& alpha) {
    double f = frequency;
    double nyquist = 0.49 * sampleRate;
    // The negated test also sends NaN to 1 Hz. Together the two limits keep w strictly between 0
    // and pi, so alpha is positive and a0 = 1 + alpha cannot be 0.
    if (!(f > 1.0)) f = 1.0;
    if (f > nyquist) f = nyquist;
    double w = twoPi * f / sampleRate;
    cosW = std::cos(w);
    alpha = std::sin(w) / (2.0 * (q > 0.05f ? q : 0.05f));
}

void store(Biquad& f, double b0, double b1, double b2, double a0, double a1, double a2) {
    // Dividing by a0 makes the leading feedback coefficient 1, which is why biquadNext has no term
    // for it. z1 and z2 are left alone so a running filter continues.
    f.b0 = (float)(b0 / a0);
    f.b1 = (float)(b1 / a0);
    f.b2 = (float)(b2 / a0);
    f.a1 = (float)(a1 / a0);
    f.a2 = (float)(a2 / a0);
}

} // namespace

void setLowPass(Biquad& f, float frequency, float q, float sampleRate) {
    double c, a;
    prototype(frequency, q, sampleRate, c, a);
    // The feed-forward terms sum to 2 - 2c, as do the feedback terms, so a constant input passes
    // at gain 1.
    store(f, (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}

void setHighPass(Biquad& f, float frequency, float q, float sampleRate) {
    double c, a;
    prototype(frequency, q, sampleRate, c, a);
    // These feed-forward terms sum to 0, which removes any constant offset.
    store(f, (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}

void setBandPass(Biquad& f, float frequency, float q, float sampleRate) {
    double c, a;
    prototype(frequency, q, sampleRate, c, a);
    store(f, a, 0, -a, 1 + a, -2 * c, 1 - a);
}
