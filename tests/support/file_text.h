// tests/support/file_text.h — a whole file read as text, for tests that look at what was written.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The file's bytes; empty for a file that cannot be read.
inline std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
