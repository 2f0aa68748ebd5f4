// What a listener would notice in a rendered signal: loudness, peaks, the strength of one pitch.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/sound_bank.h"

inline double rmsOf(const float* s, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += (double)s[i] * s[i];
    return n ? std::sqrt(sum / n) : 0.0;
}

inline double peakOf(const std::vector<float>& s) {
    double most = 0;
    for (float v : s) most = std::fmax(most, std::fabs(v));
    return most;
}

// Power of one frequency over samples [from, to) (a Goertzel filter): how strongly that pitch sounds.
inline double pitchPower(const std::vector<float>& s, size_t from, size_t to, double frequency) {
    double k = 2 * std::cos(6.283185307179586 * frequency / audioSampleRate), a = 0, b = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) {
        double c = s[i] + k * a - b;
        b = a;
        a = c;
    }
    return a * a + b * b - k * a * b;
}

// Energy of each speaker in interleaved 16-bit stereo.
struct StereoEnergy {
    double left, right;
};

inline StereoEnergy stereoEnergy(const std::vector<int16_t>& frames) {
    StereoEnergy e{0, 0};
    for (size_t i = 0; i + 1 < frames.size(); i += 2) {
        e.left += (double)frames[i] * frames[i];
        e.right += (double)frames[i + 1] * frames[i + 1];
    }
    return e;
}
