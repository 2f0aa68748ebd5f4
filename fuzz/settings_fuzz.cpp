// fuzz/settings_fuzz.cpp — libFuzzer target: any text through the settings reader, and its output
// through it again.
#include <string>
#include <vector>

#include "saves/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text((const char*)data, size);
    std::vector<std::string> messages;
    StoredSettings settings = parseSettings(text, messages);
    for (const std::string& m : messages)
        if (m.empty() || m.find('\n') != std::string::npos) __builtin_trap(); // one line each
    // What the game writes it reads back without complaint, and writes again unchanged.
    std::string written = serialiseSettings(settings);
    std::vector<std::string> second;
    std::string rewritten = serialiseSettings(parseSettings(written, second));
    if (!second.empty() || rewritten != written) __builtin_trap();
    return 0;
}
