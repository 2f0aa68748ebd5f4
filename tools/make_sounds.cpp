// tools/make_sounds.cpp — writes the game's sounds as WAV files for people to listen to:
// make_sounds <folder>.
//
// The game renders its sounds itself at start and never reads these; they are for judging the recipes.
// Each file is 16-bit mono at the game's rate, with the same samples the game plays; a loop is written
// twice over, so its seam can be heard where the second pass begins.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/sound_bank.h"

namespace {

const char* const soundNames[] = {"select",      "order",      "order_substitute", "footstep_1",
                                  "footstep_2",  "footstep_3", "footstep_4",       "menu_move",
                                  "menu_choice", "water_loop", "wind_loop"};

static_assert(sizeof soundNames / sizeof soundNames[0] == soundCount, "a file name for every sound");

void putLittle(std::vector<uint8_t>& out, uint32_t value, int32_t bytes) {
    for (int32_t i = 0; i < bytes; ++i) out.push_back((uint8_t)(value >> (8 * i)));
}

bool writeWav(const std::string& path, const SoundBuffer& sound) {
    std::vector<int16_t> samples;
    for (int32_t pass = 0; pass < (sound.loops ? 2 : 1); ++pass)
        for (float s : sound.samples) samples.push_back((int16_t)(s * 32767.0f));
    const uint32_t dataBytes = (uint32_t)samples.size() * 2;
    std::vector<uint8_t> out;
    for (char c : std::string("RIFF")) out.push_back((uint8_t)c);
    putLittle(out, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt ")) out.push_back((uint8_t)c);
    putLittle(out, 16, 4); // the format chunk's size
    putLittle(out, 1, 2);  // integer samples
    putLittle(out, 1, 2);  // one channel
    putLittle(out, audioSampleRate, 4);
    putLittle(out, audioSampleRate * 2, 4); // bytes per second
    putLittle(out, 2, 2);                   // bytes per frame
    putLittle(out, 16, 2);                  // bits per sample
    for (char c : std::string("data")) out.push_back((uint8_t)c);
    putLittle(out, dataBytes, 4);
    for (int16_t s : samples) putLittle(out, (uint16_t)s, 2);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <folder>\n");
        return 2;
    }
    synthesiseSoundBank(soundBank);
    for (int32_t s = 0; s < soundCount; ++s) {
        std::string path = std::string(argv[1]) + "/" + soundNames[s] + ".wav";
        if (!writeWav(path, soundBank.sounds[s])) {
            std::fprintf(stderr, "make_sounds: could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
