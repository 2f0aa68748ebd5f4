// fuzz/settings_fuzz.cpp — libFuzzer target: any text through the settings reader, and its output
// through it again.
#include <string>
#include <vector>

#include "saves/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text((const char*)data, size);
    std::vector<std::string> messages;
    StoredSettings settings = parseSettings(text, messages);
    // One line each, whole: no byte of the file cuts a message or starts another line.
    if (messages.size() > maxSettingsMessages + 1) __builtin_trap();
    for (const std::string& m : messages)
        if (m.empty() || m.find('\n') != std::string::npos || m.find('\0') != std::string::npos ||
            m.find('\r') != std::string::npos)
            __builtin_trap();
    // What the game writes it reads back with no complaint but about the lines it keeps as they were
    // typed, and writes again unchanged.
    std::string written = serialiseSettings(settings);
    std::vector<std::string> second;
    StoredSettings again = parseSettings(written, second);
    for (const std::string& m : second)
        if (m.find("; kept as it is") == std::string::npos && m.rfind("... and ", 0) != 0) __builtin_trap();
    if (again.leaveFileAsIs || serialiseSettings(again) != written) __builtin_trap();
    return 0;
}
