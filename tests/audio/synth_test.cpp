// The synthesiser's parts measured as a listener or a meter would: pitch, range, shape, response.
#include "audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/audio/signal_measures.h"

namespace {

constexpr float rate = (float)audioSampleRate;

// Upward zero crossings in a second of the oscillator at `frequency`: one per cycle.
int32_t cyclesInASecond(Waveform wave, float frequency, float* lowest, float* highest) {
    Oscillator o{wave, 0.1};
    float previous = oscillatorNext(o, frequency, rate);
    int32_t crossings = 0;
    *lowest = *highest = previous;
    for (int32_t i = 1; i < audioSampleRate; ++i) {
        float v = oscillatorNext(o, frequency, rate);
        if (previous < 0 && v >= 0) ++crossings;
        *lowest = std::fmin(*lowest, v);
        *highest = std::fmax(*highest, v);
        previous = v;
    }
    return crossings;
}

// The steady gain of a filter for a sine at `frequency`: output RMS over input RMS after it settles.
template <typename Filter> double gainAt(Filter filter, float frequency) {
    Oscillator o{waveSine, 0.0};
    std::vector<float> in, out;
    for (int32_t i = 0; i < audioSampleRate / 2; ++i) {
        float x = oscillatorNext(o, frequency, rate), y = filter(x);
        if (i >= audioSampleRate / 4) in.push_back(x), out.push_back(y);
    }
    return rmsOf(out.data(), out.size()) / rmsOf(in.data(), in.size());
}

} // namespace

TEST(Noise, IsSeededUniformAndCentred) {
    Noise a = makeNoise(42), b = makeNoise(42), zero = makeNoise(0);
    double sum = 0, squares = 0;
    for (int32_t i = 0; i < 100000; ++i) {
        float v = noiseNext(a);
        ASSERT_EQ(v, noiseNext(b)) << "same seed, same sequence, at " << i;
        ASSERT_GE(v, -1.0f);
        ASSERT_LT(v, 1.0f);
        sum += v, squares += v * v;
    }
    EXPECT_NEAR(sum / 100000, 0.0, 0.01);
    EXPECT_NEAR(squares / 100000, 1.0 / 3, 0.01); // the variance of uniform -1..1
    EXPECT_NE(noiseNext(zero), noiseNext(zero)) << "a zero seed must not stick at zero";
}

TEST(Oscillator, EveryWaveformKeepsItsPitchAndRange) {
    for (Waveform wave : {waveSine, waveSquare, waveSaw, waveTriangle})
        for (float frequency : {110.0f, 441.0f, 3000.0f}) {
            float lowest, highest;
            int32_t cycles = cyclesInASecond(wave, frequency, &lowest, &highest);
            EXPECT_NEAR(cycles, frequency, 2) << "wave " << wave << " at " << frequency;
            EXPECT_LT(highest, 1.1f) << "wave " << wave;
            EXPECT_GT(lowest, -1.1f) << "wave " << wave;
            EXPECT_GT(highest - lowest, 1.6f) << "wave " << wave;
        }
}

TEST(Oscillator, BandLimitsTheSquaresJumps) {
    // A naive square at 3 kHz folds energy back below its own pitch; the corrected one keeps far less.
    auto foldedShare = [](bool corrected) {
        Oscillator o{waveSquare, 0.0};
        std::vector<float> s;
        double phase = 0;
        for (int32_t i = 0; i < 8192; ++i) {
            s.push_back(corrected ? oscillatorNext(o, 3100.0f, rate) : waveAt(waveSquare, phase));
            phase += 3100.0 / rate;
            phase -= std::floor(phase);
        }
        double folded = 0;
        for (double f = 200; f < 2900; f += 100) folded += pitchPower(s, 0, s.size(), f);
        return folded / pitchPower(s, 0, s.size(), 3100);
    };
    EXPECT_LT(foldedShare(true), 0.5 * foldedShare(false));
}

TEST(Oscillator, NonsenseFrequenciesHoldOrCapThePhase) {
    for (float frequency : {NAN, -440.0f, 1e9f, INFINITY}) {
        Oscillator o{waveSaw, 0.25};
        for (int32_t i = 0; i < 100; ++i) {
            float v = oscillatorNext(o, frequency, rate);
            ASSERT_TRUE(std::isfinite(v)) << frequency;
        }
        EXPECT_GE(o.phase, 0.0);
        EXPECT_LT(o.phase, 1.0);
    }
}

TEST(Adsr, FollowsItsFourStages) {
    const Adsr e{0.01f, 0.02f, 0.5f, 0.1f};
    struct Case {
        float t, gate, level;
    } cases[] = {
        {-0.001f, 1.0f, 0.0f},    // before the note
        {0.005f, 1.0f, 0.5f},     // half-way up the attack
        {0.01f, 1.0f, 1.0f},      // the top
        {0.02f, 1.0f, 0.75f},     // half-way down the decay
        {0.5f, 1.0f, 0.5f},       // sustained
        {1.05f, 1.0f, 0.125f},    // half-way through the release: (1/2)^2 of the sustain
        {1.1f, 1.0f, 0.0f},       // over
        {0.055f, 0.005f, 0.125f}, // a gate closing in the attack releases from the level reached
    };
    for (const Case& c : cases) EXPECT_NEAR(adsrAt(e, c.t, c.gate), c.level, 1e-4) << "t " << c.t;
    EXPECT_EQ(adsrAt(Adsr{0, 0, 1, 0}, 0.0f, 0.1f), 1.0f) << "zero times start at full level";
    EXPECT_EQ(adsrAt(Adsr{0, 0, 1, 0}, 0.1f, 0.1f), 0.0f) << "and stop dead at the gate";
    EXPECT_EQ(adsrAt(e, NAN, 1.0f), 0.0f);
}

TEST(Filters, PassAndStopWhereTheirShapeSays) {
    struct Case {
        const char* name;
        void (*set)(Biquad&, float, float, float);
        float probe;   // Hz, with the corner or centre at 1000 Hz
        double lo, hi; // the gain it must have there
    } cases[] = {
        {"low-pass below", setLowPass, 100, 0.97, 1.03},
        {"low-pass above", setLowPass, 8000, 0, 0.03},
        {"high-pass below", setHighPass, 100, 0, 0.02},
        {"high-pass above", setHighPass, 8000, 0.95, 1.05},
        {"band-pass centre", setBandPass, 1000, 0.95, 1.05},
        {"band-pass below", setBandPass, 250, 0, 0.3},
        {"band-pass above", setBandPass, 4000, 0, 0.3},
    };
    for (const Case& c : cases) {
        Biquad f{};
        c.set(f, 1000, c.set == setBandPass ? 1.0f : 0.707f, rate);
        double g = gainAt([&](float x) { return biquadNext(f, x); }, c.probe);
        EXPECT_GE(g, c.lo) << c.name;
        EXPECT_LE(g, c.hi) << c.name;
    }
    OnePole smooth = makeOnePole(1000, rate);
    EXPECT_NEAR(gainAt([&](float x) { return onePoleNext(smooth, x); }, 1000), 0.707, 0.05);
    smooth = makeOnePole(1000, rate);
    EXPECT_LT(gainAt([&](float x) { return onePoleNext(smooth, x); }, 10000), 0.15);
}

TEST(Filters, StayStableForAnyFrequencyAndQuality) {
    for (float frequency : {0.0f, -5.0f, 30000.0f, NAN})
        for (float q : {0.0f, 0.7f, 50.0f}) {
            Biquad f{};
            setBandPass(f, frequency, q, rate);
            Noise n = makeNoise(7);
            float most = 0;
            for (int32_t i = 0; i < 20000; ++i)
                most = std::fmax(most, std::fabs(biquadNext(f, noiseNext(n))));
            EXPECT_TRUE(std::isfinite(most)) << frequency << " q " << q;
            EXPECT_LT(most, 100.0f) << frequency << " q " << q;
        }
}
