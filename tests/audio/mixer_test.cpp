// The mixer rendered offline from one thread: what comes out of each speaker for what was asked.
#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/audio/signal_measures.h"

namespace {

// Every test gets a fresh mixer, but they share one bank, synthesised once before the first of
// them. A voice refers to the bank's own samples, so the bank has to outlive the mixers and stay
// unchanged while they play. Requests made with mixerPlay wait in a queue until mixerRender turns
// them into voices, so a test renders a little before it counts voices. Nothing moves on its own:
// fades, glides and sounds advance only by the frames rendered.
class MixerTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { synthesiseSoundBank(bank); }
    void SetUp() override { mixerInit(mixer, bank); }

    // The next `seconds` of output, rendered in device-sized buffers.
    std::vector<int16_t> render(double seconds) {
        // The cast comes before the doubling, so a fraction of a frame is dropped and the buffer
        // holds whole left and right pairs.
        std::vector<int16_t> out((size_t)(seconds * audioSampleRate) * 2);
        // Steps through 2048 values, which are 1024 stereo frames; the last call asks only for the
        // frames left over.
        for (size_t done = 0; done < out.size(); done += 2048)
            mixerRender(mixer, out.data() + done, (int32_t)std::min<size_t>(1024, (out.size() - done) / 2));
        return out;
    }
    // Sets the volumes and lets them glide there before anything plays.
    void settleVolumes(float effects, float ambience) {
        mixerSetVolumes(mixer, effects, ambience);
        render(0.1);
    }
    int32_t voicesPlaying(int32_t sound) {
        int32_t n = 0;
        // A voice is recognised by the address of its samples, so this tells sounds apart only
        // when the bank holds samples for them.
        for (const Voice& v : mixer.voices) n += v.samples == bank.sounds[sound].samples.data();
        return n;
    }
    static double energy(const std::vector<int16_t>& out) {
        StereoEnergy e = stereoEnergy(out);
        return e.left + e.right;
    }
    static int16_t peak(const std::vector<int16_t>& out) {
        int16_t most = 0;
        for (int16_t s : out) most = std::max<int16_t>(most, (int16_t)std::abs(s));
        return most;
    }

    static SoundBank bank;
    Mixer mixer;
};
SoundBank MixerTest::bank;

} // namespace

TEST_F(MixerTest, AFootstepIsHeardFromItsSide) {
    // The bounds mirror each other: 20 and 1.5 on the left become 0.05 and about 0.67 on the
    // right. The limit of 1e9 is finite on purpose: a right speaker with no energy would give an
    // infinite ratio and fail.
    struct Case {
        float pan;
        double leftOverRightLo, leftOverRightHi; // ratio of the speakers' energies
    } cases[] = {{-0.8f, 20, 1e9}, {-0.3f, 1.5, 20}, {0.0f, 0.99, 1.01}, {0.3f, 0.05, 0.67}, {0.8f, 0, 0.05}};
    for (const Case& c : cases) {
        mixerInit(mixer, bank);
        ASSERT_TRUE(mixerPlay(mixer, soundFootstep + 1, 0.5f, c.pan));
        StereoEnergy e = stereoEnergy(render(0.15));
        // Stops before the division, since two silent speakers would give 0/0.
        ASSERT_GT(e.left + e.right, 0) << c.pan;
        EXPECT_GE(e.left / e.right, c.leftOverRightLo) << "pan " << c.pan;
        EXPECT_LE(e.left / e.right, c.leftOverRightHi) << "pan " << c.pan;
    }
}

TEST_F(MixerTest, VolumeStepsScaleTheEnergy) {
    // Energy goes with the square of the gain, for one-shots and for a loop alike.
    double effects[3], ambience[3];
    const float gains[3] = {1.0f, 0.25f, 0.04f}; // volumeGain of 100%, 50% and 20%
    for (int32_t i = 0; i < 3; ++i) {
        // Both measurements start from a new mixer, so each gain is compared over the same stretch
        // of sound and the order adds nothing to the ambience.
        mixerInit(mixer, bank);
        settleVolumes(gains[i], gains[i]);
        mixerPlay(mixer, soundOrder, 0.8f, 0.2f);
        effects[i] = energy(render(0.3));
        mixerInit(mixer, bank);
        settleVolumes(gains[i], gains[i]);
        mixerSetAmbience(mixer, ambienceWind, 1.0f, 0.0f);
        render(1.0); // the loop fades in
        ambience[i] = energy(render(1.0));
    }
    for (int32_t i = 1; i < 3; ++i) {
        // A gain of 0.25 should leave 0.0625 of the energy, and 0.04 should leave 0.0016. The
        // tolerance is 2% of that figure, so the quiet step is held as strictly as the loud one.
        double expected = (double)gains[i] * gains[i];
        EXPECT_NEAR(effects[i] / effects[0], expected, expected * 0.02) << "step " << i;
        EXPECT_NEAR(ambience[i] / ambience[0], expected, expected * 0.02) << "step " << i;
    }
}

TEST_F(MixerTest, AMutedMixerOutputsZeros) {
    mixerSetAmbience(mixer, ambienceWater, 1.0f, -0.5f);
    mixerSetAmbience(mixer, ambienceWind, 1.0f, 0.0f);
    render(1.0);
    mixerPlay(mixer, soundSelect, 1.0f, 0.0f);
    mixerPlay(mixer, soundMenuChoice, 1.0f, 0.0f);
    // Only 0.02 s is rendered, so both sounds are still playing when the volumes drop.
    EXPECT_GT(energy(render(0.02)), 0);
    mixerSetVolumes(mixer, 0.0f, 0.0f);
    // By now 0.07 s of the selection's 0.09 s has passed, so the silence checked below has to come
    // from the volume and not from sounds that ran out.
    render(0.05); // the glide down
    mixerPlay(mixer, soundOrder, 1.0f, 0.0f);
    mixerPlay(mixer, soundFootstep, 1.0f, 0.0f);
    std::vector<int16_t> out = render(0.5);
    // The peak must be exactly zero; a small remainder from an unfinished glide would fail.
    EXPECT_EQ(peak(out), 0);
}

TEST_F(MixerTest, AnOpenMenuLetsOnlyMenuSoundsThrough) {
    mixerSetAmbience(mixer, ambienceWater, 1.0f, 0.0f);
    mixerSetAmbience(mixer, ambienceWind, 1.0f, 0.0f);
    render(1.0);
    // Shows the ambience is audible first, or the silence under the menu would prove nothing.
    ASSERT_GT(energy(render(0.2)), 0);
    mixerPlay(mixer, soundOrder, 1.0f, 0.0f);
    render(0.01);
    ASSERT_EQ(voicesPlaying(soundOrder), 1);

    mixerSetMenuOpen(mixer, 1);
    render(0.7); // the ambience fades down, the order fades out
    EXPECT_EQ(voicesPlaying(soundOrder), 0);
    // The refusal comes from mixerPlay itself, before any rendering.
    EXPECT_FALSE(mixerPlay(mixer, soundSelect, 1.0f, 0.0f)) << "a game sound while the menu is open";
    EXPECT_EQ(peak(render(0.5)), 0) << "ambience under the menu";
    ASSERT_TRUE(mixerPlay(mixer, soundMenuMove, 1.0f, 0.0f));
    // The ambience was just measured at zero, so this energy can only be the menu sound.
    EXPECT_GT(energy(render(0.05)), 0) << "the menu's own sound";

    // The ambience is not requested again: the mixer has to remember its levels while the menu is
    // open.
    mixerSetMenuOpen(mixer, 0);
    render(0.7);
    EXPECT_GT(energy(render(0.2)), 0) << "the ambience is back";
}

TEST_F(MixerTest, AmbienceGlidesInAndPlaysItsLoopAcrossTheEnd) {
    const std::vector<float>& water = bank.sounds[soundWater].samples;
    const int32_t n = (int32_t)water.size();
    mixerSetAmbience(mixer, ambienceWater, 0.5f, 0.0f);
    // One whole loop and 4000 frames more, so the output runs past the wrap.
    std::vector<int16_t> out(2 * (size_t)(n + 4000));
    mixerRender(mixer, out.data(), 1024);
    // The first buffer rises from silence in a straight line: no step at the start.
    EXPECT_LT(std::abs(out[0]), 2);
    for (int32_t done = 1024; done < n + 4000; done += 1000)
        mixerRender(mixer, out.data() + 2 * done, std::min(1000, n + 4000 - done));
    // Long after the glide the output is the loop at level 0.5 through the centre, wrapping seamlessly.
    const double g = 0.5 * std::sqrt(0.5) * 32767;
    // Frame n + 5 is compared with sample 5 of the loop. This also requires the loop to have
    // started at its first sample on frame 0, while still silent. The factor sqrt(0.5) is each
    // speaker's share at the centre, which makes g about 11585.
    for (int32_t i = n - 2000; i < n + 4000; ++i) {
        int32_t expected = (int32_t)std::lrint(water[(size_t)(i % n)] * g);
        ASSERT_NEAR(out[2 * (size_t)i], expected, 1) << "frame " << i;
        ASSERT_EQ(out[2 * (size_t)i], out[2 * (size_t)i + 1]);
    }
}

TEST_F(MixerTest, RenderingInPiecesGivesTheSameSamples) {
    // Starts over from mixerInit on each call, so the two runs differ only in how the last 8192
    // frames are cut up.
    auto playAndRender = [&](std::initializer_list<int32_t> pieces) {
        mixerInit(mixer, bank);
        mixerSetAmbience(mixer, ambienceWind, 0.6f, 0.4f);
        render(1.0);
        mixerPlay(mixer, soundFootstep + 2, 1.0f, -0.4f);
        mixerPlay(mixer, soundMenuChoice, 0.7f, 0.1f);
        std::vector<int16_t> out;
        for (int32_t frames : pieces) {
            std::vector<int16_t> part(2 * (size_t)frames);
            mixerRender(mixer, part.data(), frames);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    std::vector<int16_t> whole = playAndRender({8192});
    // The pieces add up to 8192 frames. They include a single frame and sizes just below, at and
    // just above 256, so state carried from one buffer to the next must not depend on where a
    // buffer ends.
    EXPECT_EQ(playAndRender({1, 255, 256, 257, 1000, 2048, 4375}), whole);
    // Two silent runs would also be equal.
    EXPECT_GT(energy(whole), 0);
}

TEST_F(MixerTest, TheLimiterKeepsEveryVoiceAtOnceBelowFullScale) {
    mixerSetAmbience(mixer, ambienceWater, 1.0f, 0.0f);
    mixerSetAmbience(mixer, ambienceWind, 1.0f, 0.0f);
    render(1.0);
    // All voices start the same sound in the same buffer, so their waves line up and add to
    // mixerVoices times one voice. No render comes between the requests, so the queue has to hold
    // them all.
    for (int32_t v = 0; v < mixerVoices; ++v) ASSERT_TRUE(mixerPlay(mixer, soundOrder, 1.0f, 0.0f));
    std::vector<int16_t> out = render(0.3);
    EXPECT_EQ(voicesPlaying(soundOrder), 0) << "all sixteen have ended";
    // The cast cuts off the fraction, and the extra 1 leaves room for rounding upwards.
    EXPECT_LE(peak(out), (int16_t)(mixerCeiling * 32767) + 1);
    EXPECT_GT(peak(out), (int16_t)(0.8 * mixerCeiling * 32767)) << "squashed, not silenced";

    // A single quiet sound later passes untouched once the limiter has recovered.
    mixerSetAmbience(mixer, ambienceWater, 0.0f, 0.0f);
    mixerSetAmbience(mixer, ambienceWind, 0.0f, 0.0f);
    render(1.0);
    mixerPlay(mixer, soundSelect, 0.5f, 0.0f);
    out = render(0.09);
    const std::vector<float>& select = bank.sounds[soundSelect].samples;
    // Compares every 97th frame of the left speaker with the plain product of sample, level and
    // centre pan. No volume was set, so this also relies on a new mixer starting at full volume.
    for (size_t i = 0; i < select.size(); i += 97)
        ASSERT_NEAR(out[2 * i], std::lrint(select[i] * 0.5 * std::sqrt(0.5) * 32767), 1) << i;
}

TEST_F(MixerTest, BusyVoicesGoToTheMoreImportantSounds) {
    for (int32_t v = 0; v < mixerVoices; ++v)
        mixerPlay(mixer, soundFootstep + v % footstepVariants, 0.1f, 0.0f);
    // Moves the footsteps from the queue into voices, leaving none free for the selection.
    render(0.01);
    mixerPlay(mixer, soundSelect, 1.0f, 0.0f);
    render(0.01);
    EXPECT_EQ(voicesPlaying(soundSelect), 1) << "a selection takes a footstep's voice";
    // These play at level 0.1 and still displace the selection at 1.0, and the order at 1.0 cannot
    // displace them: the kind of sound decides, not its level.
    for (int32_t v = 0; v < mixerVoices; ++v) mixerPlay(mixer, soundMenuMove, 0.1f, 0.0f);
    mixerPlay(mixer, soundOrder, 1.0f, 0.0f);
    render(0.01);
    EXPECT_EQ(voicesPlaying(soundMenuMove), mixerVoices);
    EXPECT_EQ(voicesPlaying(soundOrder), 0) << "menu sounds are not taken by game sounds";
}

TEST_F(MixerTest, RefusesWhatItCannotPlay) {
    EXPECT_FALSE(mixerPlay(mixer, -1, 1.0f, 0.0f));
    // soundCount is one past the last valid sound.
    EXPECT_FALSE(mixerPlay(mixer, soundCount, 1.0f, 0.0f));
    EXPECT_FALSE(mixerPlay(mixer, soundWater, 1.0f, 0.0f)) << "loops play only as ambience";
    // Nothing is rendered in this loop, so no request leaves the queue.
    for (int32_t i = 0; i < mixerQueueSize; ++i) ASSERT_TRUE(mixerPlay(mixer, soundMenuMove, 0.1f, 0.0f));
    EXPECT_FALSE(mixerPlay(mixer, soundMenuMove, 0.1f, 0.0f)) << "the queue is full";
    render(0.01);
    EXPECT_TRUE(mixerPlay(mixer, soundMenuMove, 0.1f, 0.0f)) << "and has room again after a buffer";

    // Nonsense values are made harmless, not passed on.
    mixerInit(mixer, bank);
    // The request is accepted despite the NaN level and pan, so the mixer must replace them before
    // they reach a sample.
    EXPECT_TRUE(mixerPlay(mixer, soundSelect, NAN, NAN));
    mixerSetAmbience(mixer, ambienceWind, INFINITY, NAN);
    mixerSetAmbience(mixer, 7, 1.0f, 0.0f);
    mixerSetVolumes(mixer, NAN, 1e30f);
    std::vector<int16_t> out = render(1.0);
    EXPECT_LE(peak(out), (int16_t)(mixerCeiling * 32767) + 1);
    // A null buffer, no frames and a negative count must all return without writing.
    mixerRender(mixer, nullptr, 100);
    mixerRender(mixer, out.data(), 0);
    mixerRender(mixer, out.data(), -5);

    // A bank with no sounds at all plays silence.
    SoundBank empty;
    std::unique_ptr<Mixer> bare(new Mixer);
    mixerInit(*bare, empty);
    EXPECT_FALSE(mixerPlay(*bare, soundWater, 1.0f, 0.0f));
    // The result is left unchecked: the request may be refused or accepted, as long as nothing is
    // heard.
    mixerPlay(*bare, soundSelect, 1.0f, 0.0f);
    mixerSetAmbience(*bare, ambienceWater, 1.0f, 0.0f);
    mixerRender(*bare, out.data(), 1024);
    // Only the first 2048 values are looked at, because that is all the bare mixer wrote; the rest
    // of the buffer still holds the earlier render.
    EXPECT_EQ(peak(std::vector<int16_t>(out.begin(), out.begin() + 2048)), 0);
}
