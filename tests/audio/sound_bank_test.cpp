// Every sound of the bank rendered and listened to: its length, that it sounds, that it never clips,
// that one-shots start and end quietly, that loops join without a jump, that each is told apart.
#include "audio/sound_bank.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/audio/signal_measures.h"

namespace {

// Measures the synthesised samples directly, with neither a mixer nor an audio device. The bank is
// built once, before the first test of the suite, and all tests read that one static copy, so a
// test that changed it would change what the later ones see. Lengths, edges, loop joins, pitches
// and likeness are judged by numbers taken from the sample vectors, and the last test builds a
// second bank to compare with the shared one.
class SoundBankTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { synthesiseSoundBank(bank); }
    static SoundBank bank;
    const std::vector<float>& samples(int32_t sound) { return bank.sounds[sound].samples; }
};
SoundBank SoundBankTest::bank;

// Adding a half rounds to the nearest frame; a bare cast would drop a frame whenever the
// floating-point product lands just under a whole number.
size_t framesOf(double seconds) { return (size_t)(seconds * audioSampleRate + 0.5); }

} // namespace

TEST_F(SoundBankTest, EverySoundHasItsLengthSoundsAndLeavesHeadroom) {
    struct Case {
        int32_t sound;
        double seconds; // its length
        double rms;     // the least RMS over its whole length that still reads as a sound
        // Compared exactly with the bank's own flag: 1 for a sound that repeats, 0 for a one-shot.
        int32_t loops;
    } cases[] = {
        {soundSelect, 0.09, 0.05, 0},
        {soundOrder, 0.24, 0.05, 0},
        {soundOrderSubstitute, 0.3, 0.05, 0},
        {soundFootstep, 0.12, 0.02, 0},
        {soundFootstep + 1, 0.12, 0.02, 0},
        {soundFootstep + 2, 0.12, 0.02, 0},
        {soundFootstep + 3, 0.12, 0.02, 0},
        {soundMenuMove, 0.05, 0.02, 0},
        {soundMenuChoice, 0.16, 0.05, 0},
        {soundDigEarth, 0.25, 0.02, 0},
        {soundDigStone, 0.3, 0.02, 0},
        {soundDigWood, 0.22, 0.02, 0},
        {soundDigLeaves, 0.3, 0.02, 0},
        {soundPlace, 0.18, 0.02, 0},
        {soundTrained, 0.4, 0.05, 0},
        {soundNoStock, 0.35, 0.05, 0},
        {soundWater, 4.0, 0.05, 1},
        {soundWind, 6.0, 0.05, 1},
    };
    // A new sound needs a row of its own here, or the test stops before measuring.
    ASSERT_EQ(sizeof cases / sizeof cases[0], (size_t)soundCount) << "a sound without a case";
    for (const Case& c : cases) {
        const std::vector<float>& s = samples(c.sound);
        EXPECT_EQ(s.size(), framesOf(c.seconds)) << "sound " << c.sound;
        EXPECT_GT(rmsOf(s.data(), s.size()), c.rms) << "sound " << c.sound;
        // At a peak of 0.5, two sounds peaking together at full gain add up to 1.0 at most.
        EXPECT_LE(peakOf(s), 0.5) << "sound " << c.sound << " leaves the mixer too little headroom";
        EXPECT_EQ(bank.sounds[c.sound].loops, c.loops) << "sound " << c.sound;
    }
}

TEST_F(SoundBankTest, OneShotsStartAndEndInQuiet) {
    for (int32_t sound = 0; sound < soundCount; ++sound) {
        // A loop need not begin or end in silence; its join is tested separately.
        if (bank.sounds[sound].loops) continue;
        const std::vector<float>& s = samples(sound);
        EXPECT_LT(std::fabs(s.front()), 0.05f) << "sound " << sound << " starts with a click";
        EXPECT_LT(std::fabs(s.back()), 0.002f) << "sound " << sound << " is cut off";
        // The last sample alone could be a zero crossing of a sound still going, so the whole last
        // millisecond is measured too. The pointer arithmetic needs a sound at least that long.
        double lastMs = rmsOf(s.data() + s.size() - framesOf(0.001), framesOf(0.001));
        EXPECT_LT(lastMs, 0.01) << "sound " << sound << " still sounds in its last millisecond";
    }
}

TEST_F(SoundBankTest, LoopsJoinTheirEndToTheirStart) {
    for (int32_t sound : {soundWater, soundWind}) {
        const std::vector<float>& s = samples(sound);
        const size_t n = s.size();
        double steps = 0, largest = 0;
        for (size_t i = 1; i < n; ++i) {
            double d = std::fabs(s[i] - s[i - 1]);
            steps += d * d;
            largest = std::fmax(largest, d);
        }
        // The root mean square of the n - 1 steps between neighbours. With a typical step of 0.01,
        // the wrap may jump 0.04, provided some step inside the loop is as large.
        double typical = std::sqrt(steps / (n - 1));
        double wrap = std::fabs(s[0] - s[n - 1]);
        EXPECT_LE(wrap, 4 * typical) << "sound " << sound << " jumps at the wrap";
        EXPECT_LE(wrap, largest) << "sound " << sound;
        // Nor does its loudness change there: the 50 ms either side of the wrap are alike.
        size_t w = framesOf(0.05);
        // The loop's tail plays just before its head. If the tail measures 0.10, the head must lie
        // between 0.06 and about 0.167.
        double before = rmsOf(s.data() + n - w, w), after = rmsOf(s.data(), w);
        EXPECT_GT(after / before, 0.6) << "sound " << sound;
        EXPECT_LT(after / before, 1.0 / 0.6) << "sound " << sound;
    }
}

TEST_F(SoundBankTest, AnOrderRisesAndASubstituteFalls) {
    // The player tells the two acknowledgements apart by their second note.
    const std::vector<float>& order = samples(soundOrder);
    const std::vector<float>& substitute = samples(soundOrderSubstitute);
    // Both windows are 40 ms long and sit inside the two notes. Each comparison takes both pitches
    // over the same window, since the measured power grows with its length; four times the power
    // is twice the amplitude.
    size_t first = framesOf(0.005), firstEnd = framesOf(0.045), second = framesOf(0.09),
           secondEnd = framesOf(0.13);
    EXPECT_GT(pitchPower(order, first, firstEnd, 587), 4 * pitchPower(order, first, firstEnd, 880));
    EXPECT_GT(pitchPower(order, second, secondEnd, 880), 4 * pitchPower(order, second, secondEnd, 587));
    EXPECT_GT(pitchPower(substitute, first, firstEnd, 880), 4 * pitchPower(substitute, first, firstEnd, 659));
    EXPECT_GT(pitchPower(substitute, second, secondEnd, 659),
              4 * pitchPower(substitute, second, secondEnd, 880));
}

TEST_F(SoundBankTest, FootstepVariantsDiffer) {
    for (int32_t a = 0; a < footstepVariants; ++a)
        for (int32_t b = a + 1; b < footstepVariants; ++b) {
            // The loop below indexes both by the length of x, so it relies on the variants being
            // equally long.
            const std::vector<float>&x = samples(soundFootstep + a), &y = samples(soundFootstep + b);
            double xy = 0, xx = 0, yy = 0;
            for (size_t i = 0; i < x.size(); ++i) xy += x[i] * y[i], xx += x[i] * x[i], yy += y[i] * y[i];
            // This ratio ignores loudness: a copy at half volume gives 0.5 / sqrt(1 * 0.25) = 1
            // and fails, so variants must differ in shape.
            EXPECT_LT(xy / std::sqrt(xx * yy), 0.8) << "footsteps " << a << " and " << b << " sound alike";
        }
}

// Samples are compared for exact equality, so any noise in the synthesis must restart from the
// same state on each call. The prefilled wind would come out ten samples too long if synthesis
// appended.
TEST_F(SoundBankTest, SynthesisIsTheSameEveryTime) {
    SoundBank again;
    again.sounds[soundWind].samples.assign(10, 1.0f); // what it held before is replaced
    synthesiseSoundBank(again);
    for (int32_t sound = 0; sound < soundCount; ++sound)
        EXPECT_EQ(again.sounds[sound].samples, bank.sounds[sound].samples) << "sound " << sound;
}
