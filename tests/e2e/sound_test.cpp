// What the real executable plays, as SDL's disk audio driver writes it: the acknowledgement of a
// right-click order and the footsteps of the walk, the Sound menu's ambience volume, and the options menu
// silencing the ambience and giving it back.
//
// The driver writes every buffer the game mixes (16-bit stereo at 44100 Hz) and paces itself to the
// buffer's length, so the file's frame count is the audio clock. A moment is marked by the count just
// before the input that causes it; the mixer starts a sound only at the start of a buffer, so whatever
// the input causes lies after the mark however slowly the game runs.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/start_world.h"

namespace {

constexpr int64_t rate = audioSampleRate;

// Frames of the file so far.
int64_t framesIn(const std::string& path) {
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 ? (int64_t)st.st_size / 4 : 0;
}

// Waits until the file holds `frames` frames; false when it stops growing for as long as any wait for the
// game may take.
bool awaitAudioFrames(const std::string& path, int64_t frames) {
    int64_t last = -1;
    long long grewMs = steadyMs();
    waitUntil(
        [&] {
            const int64_t now = framesIn(path);
            if (now != last) last = now, grewMs = steadyMs();
            return now >= frames || steadyMs() - grewMs > gameWaitMs;
        },
        std::numeric_limits<int>::max());
    return framesIn(path) >= frames;
}

// Frames from..to of the file as one channel, (left + right) / 2 in -1..1: a voice at any pan is its
// sound times one gain there, so each sound keeps its shape.
std::vector<float> monoFrames(const std::string& path, int64_t from, int64_t to) {
    std::vector<float> out;
    std::ifstream in(path, std::ios::binary);
    if (!in || to <= from) return out;
    in.seekg(from * 4);
    std::vector<int16_t> raw((size_t)(to - from) * 2);
    in.read(reinterpret_cast<char*>(raw.data()), (std::streamsize)(raw.size() * 2));
    raw.resize((size_t)in.gcount() / 2);
    for (size_t i = 0; i + 1 < raw.size(); i += 2) out.push_back((raw[i] + raw[i + 1]) / 65536.0f);
    return out;
}

double rms(const std::vector<float>& s) {
    double e = 0;
    for (float v : s) e += (double)v * v;
    return s.empty() ? 0 : std::sqrt(e / s.size());
}

float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

// How much the signal from `at` looks like the first `length` frames of the sound, whatever its level:
// their normalised correlation, 1 for the sound alone, near 0 for something else.
double likeness(const std::vector<float>& signal, int64_t at, const std::vector<float>& sound,
                int64_t length) {
    length = std::min<int64_t>(length, (int64_t)sound.size());
    if (at < 0 || at + length > (int64_t)signal.size() || length <= 0) return 0;
    double xy = 0, xx = 0, yy = 0;
    for (int64_t i = 0; i < length; ++i) {
        const double x = signal[(size_t)(at + i)], y = sound[(size_t)i];
        xy += x * y, xx += x * x, yy += y * y;
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

class SoundSession : public GameSession {
  protected:
    std::string audioFile;

    void SetUp() override {
        GameSession::SetUp();
        synthesiseSoundBank(soundBank); // the very sounds the game plays, to find them in the file
    }

    // Starts the game with its sound going to a file, and waits for the main menu.
    void launchHeard() {
        mkdir(TEST_OUTPUT_DIR, 0755);
        audioFile = std::string(TEST_OUTPUT_DIR) + "/sound-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
        std::remove(audioFile.c_str());
        game = startGame(server, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audioFile});
        ASSERT_GT(game, 0);
        awaitMainMenu();
    }

    void keys(const std::string& names) { xdotool(server, "key --delay 80 " + names); }

    // The file's frames over the next `seconds` of play, starting `skip` seconds from now.
    std::vector<float> listen(double skip, double seconds) {
        const int64_t from = framesIn(audioFile) + (int64_t)(skip * rate),
                      to = from + (int64_t)(seconds * rate);
        EXPECT_TRUE(awaitAudioFrames(audioFile, to)) << "the game stopped writing its sound";
        return monoFrames(audioFile, from, to);
    }

    void mouseTo(Pixel at) { pointAt(at.x, at.y); }
};

const std::vector<float>& samplesOf(int32_t sound) { return soundBank.sounds[sound].samples; }

} // namespace

// With the ambience turned down to 0% in the Sound menu, nothing sounds in the game but what the player
// does: the order's two notes start the moment the order is given, and footsteps follow the walk.
TEST_F(SoundSession, ARightClickOrderIsAcknowledgedAndTheWalkIsHeard) {
    launchHeard();
    // Main menu: Options; options: Sound; Ambience Volume five times, 60% round to 0%; Back; Back; up to
    // New, the first.
    keys("Down Down Down Down Return Down Down Down Return Down Return Return Return Return Return Escape "
         "Return");
    keys("Escape Up Return Up Up Up Up Return");
    ASSERT_GT(await(inGame, "the game").frame, 0);
    const std::vector<float> quiet = listen(0.5, 1.0);
    EXPECT_LT(peak(quiet), 2 / 32768.0f) << "the water is heard at 0% ambience";
    std::ifstream kept(server.filesFolder + "/config/namehere/settings.ini");
    std::string line;
    bool ambienceKept = false;
    while (std::getline(kept, line))
        ambienceKept |= line.find("ambience_volume") == 0 && line.find("= 0") != std::string::npos;
    EXPECT_TRUE(ambienceKept) << "the settings file does not keep the 0% ambience";

    const Vector3 target = walkTarget();
    ASSERT_GE(target.x, 0) << "no open ground in sight near unit 1";
    mouseTo(bodyPixel(unitOne));
    xdotool(server, "click 1");
    mouseTo(topFacePixel((int)target.x, (int)target.y, (int)target.z));
    listen(0.3, 0.0); // the selection's sound is over
    const int64_t mark = framesIn(audioFile);
    xdotool(server, "click 3");
    const int64_t end = mark + 5 * rate;
    ASSERT_TRUE(awaitAudioFrames(audioFile, end));
    std::vector<float> heard = monoFrames(audioFile, mark, end);

    int64_t onset = 0;
    while (onset < (int64_t)heard.size() && std::fabs(heard[(size_t)onset]) < 2 / 32768.0f) ++onset;
    ASSERT_LT(onset, (int64_t)heard.size()) << "nothing heard after the order";
    // The order's sound (either kind: a reachable cell or a substitute) starts the first buffer after
    // it, with the first footstep, which is far quieter.
    int32_t order = soundOrder;
    int64_t orderAt = onset;
    double orderLikeness = 0;
    for (int64_t at = onset - 256; at <= onset + 256; ++at)
        for (int32_t sound : {soundOrder, soundOrderSubstitute}) {
            const double l = likeness(heard, at, samplesOf(sound), (int64_t)samplesOf(sound).size());
            if (l > orderLikeness) orderLikeness = l, order = sound, orderAt = at;
        }
    EXPECT_GT(orderLikeness, 0.9) << "the first sound after the order is not its acknowledgement";

    // Taken away at the level it was heard (centred, so both speakers alike), it leaves the footsteps:
    // each variant's first 90 ms, before the next step can begin. The device's buffers are whole
    // numbers of 64 frames, so every sound starts a multiple of 64 frames after the order's. A footstep
    // resembles itself a few hundred frames on, though far less than at its start: the bar is high.
    const std::vector<float>& ack = samplesOf(order);
    double xy = 0, yy = 0;
    for (size_t i = 0; i < ack.size() && orderAt + (int64_t)i < (int64_t)heard.size(); ++i)
        xy += (double)heard[(size_t)orderAt + i] * ack[i], yy += (double)ack[i] * ack[i];
    for (size_t i = 0; i < ack.size() && orderAt + (int64_t)i < (int64_t)heard.size(); ++i)
        heard[(size_t)orderAt + i] -= (float)(xy / yy) * ack[i];
    const int64_t stepLength = rate * 90 / 1000;
    std::vector<int64_t> steps;
    for (int64_t at = orderAt; at + stepLength <= (int64_t)heard.size(); at += 64) {
        double best = 0;
        for (int32_t v = 0; v < footstepVariants; ++v)
            best = std::max(best, likeness(heard, at, samplesOf(soundFootstep + v), stepLength));
        if (best > 0.95) steps.push_back(at); // only a footstep's own start comes so close
    }
    EXPECT_GE(steps.size(), 3u) << "footsteps of a walk of three cells or more";
    if (!steps.empty()) {
        // The order takes effect at the next tick (50 ms), and a frame may pass before its sounds are
        // mixed: within two ticks, on a busy machine too.
        EXPECT_LT(steps[0] - orderAt, rate / 10) << "the first step comes with the order";
    }
    EXPECT_EQ(closeAndWait(), 0);
}

// The water of the start view is heard in the game; the options menu fades it out within its 0.6 s
// glide and leaves only the menu's own sounds; back in the game it returns.
TEST_F(SoundSession, TheOptionsMenuSilencesTheAmbience) {
    launchHeard();
    chooseNew();
    const double playing = rms(listen(1.0, 1.0));
    EXPECT_GT(playing, 0.003) << "no water heard in the start view";

    keys("Escape");
    ASSERT_GT(await(inMenu("Game_Menu"), "the game menu").frame, 0);
    const std::vector<float> inMenu = listen(0.8, 1.0);
    EXPECT_LT(peak(inMenu), 2 / 32768.0f) << "the ambience goes on in the menu";

    keys("Escape"); // "Resume"
    ASSERT_GT(await(inGame, "the game again").frame, 0);
    EXPECT_GT(rms(listen(1.0, 1.0)), playing / 2) << "the water did not come back";
    EXPECT_EQ(closeAndWait(), 0);
}

// Without any sound the game starts, plays and ends as it would with it, and says so in one line.
TEST_F(SoundSession, WithoutASoundDriverTheGamePlaysAndSaysSoOnce) {
    mkdir(TEST_OUTPUT_DIR, 0755);
    const std::string said = std::string(TEST_OUTPUT_DIR) + "/sound-without-a-driver.txt";
    game = startCommand(server, {"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", gameExecutable(), said},
                        {"SDL_AUDIODRIVER=no-such-driver"}, GAME_ART_DIR);
    ASSERT_GT(game, 0);
    awaitMainMenu();
    chooseNew();
    keys("Escape");
    ASSERT_GT(await(inMenu("Game_Menu"), "the game menu").frame, 0);
    keys("Escape");
    ASSERT_GT(await(inGame, "the game again").frame, 0);
    EXPECT_EQ(closeAndWait(), 0);
    std::ifstream in(said);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("No sound: ", 0), 0u) << lines[0];
}
