// The mixer's callback with every voice sounding, beside a pass that only sums as many samples; and the
// synthesis of every sound at start-up, beside filling the same buffers with a constant.
//   ./bench/benchmarks --benchmark_filter='BM_MixCallback|BM_SynthesiseAllSounds'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "audio/mixer.h"

namespace {

constexpr int32_t bufferFrames = 1024; // what the game asks SDL for per callback
constexpr int32_t sources = mixerVoices + ambienceChannels;

const SoundBank& bank() {
    static SoundBank b;
    if (b.sounds[soundWater].samples.empty()) synthesiseSoundBank(b);
    return b;
}

// One device buffer: sixteen one-shots spread across the field and both ambience loops at full level.
// Each voice is sent back to its start before every buffer, so none ends during the run.
void BM_MixCallback(benchmark::State& state) {
    static Mixer mixer;
    mixerInit(mixer, bank());
    for (int32_t v = 0; v < mixerVoices; ++v)
        mixerPlay(mixer, v % 2 ? soundOrderSubstitute : soundFootstep + v % footstepVariants, 0.5f,
                  -1.0f + v / 8.0f);
    mixerSetAmbience(mixer, ambienceWater, 1.0f, -0.3f);
    mixerSetAmbience(mixer, ambienceWind, 1.0f, 0.0f);
    std::vector<int16_t> out(2 * bufferFrames);
    mixerRender(mixer, out.data(), bufferFrames);
    for (auto _ : state) {
        for (Voice& v : mixer.voices) v.position = 0;
        mixerRender(mixer, out.data(), bufferFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    int32_t sounding = 0;
    for (const Voice& v : mixer.voices) sounding += v.samples != nullptr;
    state.counters["voices"] = sounding;
    state.SetItemsProcessed(state.iterations() * bufferFrames);
}
BENCHMARK(BM_MixCallback)->Unit(benchmark::kMicrosecond);

// The same eighteen sources of 1024 samples added into one mono buffer, and nothing else.
void BM_MixCallback_Baseline(benchmark::State& state) {
    const std::vector<float>& source = bank().sounds[soundWind].samples;
    std::vector<float> acc(bufferFrames);
    for (auto _ : state) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int32_t s = 0; s < sources; ++s) {
            const float* from = source.data() + s * bufferFrames;
            for (int32_t i = 0; i < bufferFrames; ++i) acc[i] += from[i];
        }
        benchmark::DoNotOptimize(acc.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bufferFrames);
}
BENCHMARK(BM_MixCallback_Baseline)->Unit(benchmark::kMicrosecond);

void BM_SynthesiseAllSounds(benchmark::State& state) {
    SoundBank b;
    for (auto _ : state) {
        synthesiseSoundBank(b);
        benchmark::DoNotOptimize(b.sounds[soundWind].samples.data());
    }
    size_t samples = 0;
    for (const SoundBuffer& s : b.sounds) samples += s.samples.size();
    state.counters["samples"] = (double)samples;
}
BENCHMARK(BM_SynthesiseAllSounds)->Unit(benchmark::kMillisecond);

// Writes a constant into buffers of the bank's sizes: the memory traffic synthesis cannot avoid.
void BM_SynthesiseAllSounds_Baseline(benchmark::State& state) {
    SoundBank b;
    for (int32_t s = 0; s < soundCount; ++s) b.sounds[s].samples.resize(bank().sounds[s].samples.size());
    for (auto _ : state) {
        for (SoundBuffer& s : b.sounds) std::fill(s.samples.begin(), s.samples.end(), 0.25f);
        benchmark::DoNotOptimize(b.sounds[soundWind].samples.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SynthesiseAllSounds_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
