// The game's side of sound: opening SDL's device or doing without one, and what each game call plays.
// Without a device the mixer is rendered here, offline, as SDL's audio thread would.
#include "audio/game_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "audio/placement.h"
#include "tests/audio/signal_measures.h"

namespace {

// SDL reads its audio driver from the environment when the audio subsystem starts.
void useDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }

// Starts sound with a driver that does not exist: the game's "no device" state, rendered by hand.
class OfflineGameAudio : public testing::Test {
  protected:
    void SetUp() override {
        useDriver("no-such-driver");
        testing::internal::CaptureStderr();
        ASSERT_FALSE(audioStart(settings));
        testing::internal::GetCapturedStderr();
        audioMenuClosed();
        audioUpdateAmbience(0, 0, 0);
        audioApplySettings(settings);
        render(1.0); // settled: volumes glided, ambience faded, queue empty
    }
    void TearDown() override {
        audioShutdown();
        unsetenv("SDL_AUDIODRIVER");
    }
    std::vector<int16_t> render(double seconds) {
        std::vector<int16_t> out(2 * (size_t)(seconds * audioSampleRate));
        for (size_t done = 0; done < out.size(); done += 2048)
            mixerRender(audioMixer, out.data() + done,
                        (int32_t)std::min<size_t>(1024, (out.size() - done) / 2));
        return out;
    }
    // The sound a voice has started to play, -1 for none.
    int32_t soundPlaying() {
        for (const Voice& v : audioMixer.voices)
            for (int32_t s = 0; s < soundCount; ++s)
                if (v.samples && v.samples == soundBank.sounds[s].samples.data()) return s;
        return -1;
    }
    SoundSettings settings = defaultSoundSettings; // the player's choices, as a game record holds them
};

double energy(const std::vector<int16_t>& out) {
    StereoEnergy e = stereoEnergy(out);
    return e.left + e.right;
}

} // namespace

TEST(GameAudioDevice, WithoutOneTheGameSaysSoOnceAndNothingMore) {
    // The sound library of a machine without a sound card prints a screenful when asked for a device;
    // a driver that does not exist fails earlier, in SDL. Either way one line in all, however often asked.
    // The line is said once per process, so this test comes first in its file (ctest runs it alone).
    testing::internal::CaptureStderr();
    useDriver("alsa");
    bool alsa = audioStart(defaultSoundSettings);
    if (alsa) audioShutdown(); // a machine with a sound card: nothing to learn from it here
    useDriver("no-such-driver");
    EXPECT_FALSE(audioStart(defaultSoundSettings));
    EXPECT_FALSE(audioStart(defaultSoundSettings));
    audioUnitSelected();
    audioOrderGiven(1);
    audioUnitStepped(10, 10, 800, 600);
    audioUpdateAmbience(1, 0.5f, 200);
    audioMenuOpened();
    audioMenuMove();
    audioMenuChoice();
    audioMenuClosed();
    audioApplySettings(defaultSoundSettings);
    audioShutdown();
    std::string said = testing::internal::GetCapturedStderr();
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
    EXPECT_EQ(said.rfind("No sound: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(audioDeviceOpen, 0);
}

TEST(GameAudioDevice, TheDiskDriverRecordsAnOrder) {
    const std::string file = testing::TempDir() + "game_audio_disk.raw";
    std::remove(file.c_str());
    useDriver("disk");
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_TRUE(audioStart(defaultSoundSettings));
    EXPECT_EQ(audioDeviceOpen, 1);
    EXPECT_TRUE(audioStart(defaultSoundSettings)) << "a second start while open";
    SDL_Quit(); // as the full-screen switch does; the next start must open the device again
    ASSERT_TRUE(audioStart(defaultSoundSettings));
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
    audioMenuClosed();
    audioOrderGiven(0);
    // Half a second of output, waited for by the file's size and not by the clock.
    std::ifstream grows;
    for (int32_t waited = 0; waited < 10000; waited += 10) {
        grows.open(file, std::ios::binary | std::ios::ate);
        if (grows && grows.tellg() >= (std::streamoff)audioSampleRate * 2) break;
        grows.close();
        SDL_Delay(10);
    }
    audioShutdown();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), (size_t)audioSampleRate * 2);
    std::vector<int16_t> frames(bytes.size() / 2);
    std::memcpy(frames.data(), bytes.data(), frames.size() * 2);
    int32_t most = 0;
    for (int16_t s : frames) most = std::max(most, std::abs((int32_t)s));
    EXPECT_GT(most, 2000) << "the order is in the file";
    std::remove(file.c_str());
    EXPECT_LE(most, (int32_t)(mixerCeiling * 32767) + 1);
    std::remove(file.c_str());
}

TEST_F(OfflineGameAudio, FootstepsComeFromTheUnitsSideAndVary) {
    audioUnitStepped(40, 300, 800, 600);
    StereoEnergy left = stereoEnergy(render(0.2));
    EXPECT_GT(left.left, 4 * left.right);
    audioUnitStepped(790, 10, 800, 600);
    StereoEnergy right = stereoEnergy(render(0.2));
    EXPECT_GT(right.right, 4 * right.left);
    audioUnitStepped(400, 5000, 800, 600);
    EXPECT_EQ(energy(render(0.2)), 0) << "a unit far off screen is not heard";

    std::set<int32_t> variants;
    int32_t previous = -1;
    for (int32_t step = 0; step < 12; ++step) {
        audioUnitStepped(400, 300, 800, 600);
        render(0.01);
        int32_t sound = soundPlaying();
        ASSERT_GE(sound, soundFootstep);
        ASSERT_LT(sound, soundFootstep + footstepVariants);
        EXPECT_NE(sound, previous) << "the same footstep twice running";
        variants.insert(sound), previous = sound;
        render(0.2);
    }
    EXPECT_GE(variants.size(), 3u);
}

TEST_F(OfflineGameAudio, OrdersAndSelectionsAreHeardButNotUnderAMenu) {
    struct Call {
        void (*make)();
        int32_t sound;
    } calls[] = {{audioUnitSelected, soundSelect},
                 {[] { audioOrderGiven(0); }, soundOrder},
                 {[] { audioOrderGiven(1); }, soundOrderSubstitute},
                 {audioMenuMove, soundMenuMove},
                 {audioMenuChoice, soundMenuChoice}};
    for (const Call& c : calls) {
        c.make();
        render(0.01);
        EXPECT_EQ(soundPlaying(), c.sound);
        EXPECT_GT(energy(render(0.3)), 0) << c.sound;
    }
    audioMenuOpened();
    for (const Call& c : calls) {
        c.make();
        render(0.01);
        bool heard = energy(render(0.3)) > 0;
        EXPECT_EQ(heard, c.sound == soundMenuMove || c.sound == soundMenuChoice) << c.sound;
    }
    audioMenuClosed();
}

TEST_F(OfflineGameAudio, AmbienceFollowsTheLakeAndTheHeight) {
    audioUpdateAmbience(1, -0.6f, 0);
    render(1.0);
    StereoEnergy water = stereoEnergy(render(0.5));
    EXPECT_GT(water.left, 2 * water.right) << "the lake is on the left";
    EXPECT_EQ(audioMixer.ambience[ambienceWind].level, 0.0f);

    audioUpdateAmbience(0, 0, windFullHeight);
    render(1.5);
    EXPECT_EQ(audioMixer.ambience[ambienceWater].level, 0.0f);
    EXPECT_GT(audioMixer.ambience[ambienceWind].level, 0.5f);
    StereoEnergy wind = stereoEnergy(render(0.5));
    EXPECT_NEAR(wind.left / wind.right, 1.0, 0.01);

    audioMenuOpened();
    render(1.0);
    EXPECT_EQ(energy(render(0.3)), 0) << "no wind under the menu";
    audioMenuClosed();
    render(1.0);
    EXPECT_GT(energy(render(0.3)), 0);
}

TEST_F(OfflineGameAudio, SettingsScaleAndMute) {
    audioUpdateAmbience(1, 0, 0);
    render(1.0);
    double full = energy(render(4.0)); // the whole water loop, wherever it began
    settings.ambienceVolume = 30;
    audioApplySettings(settings);
    render(0.1);
    double quiet = energy(render(4.0));
    double expected = std::pow(volumeGain(30) / volumeGain(defaultSoundSettings.ambienceVolume), 2);
    EXPECT_NEAR(quiet / full, expected, 0.02 * expected);

    settings.muted = 1;
    audioApplySettings(settings);
    render(0.1);
    audioOrderGiven(0);
    audioUnitStepped(400, 300, 800, 600);
    EXPECT_EQ(energy(render(0.5)), 0);
}
