// fuzz/png_file_fuzz.cpp — libFuzzer target: the same bytes written to a file, then loadPngFromFile and
// readPngSize on it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/png_fuzz_support.h"

namespace {

// One private file per process, rewritten for every input and removed at exit.
std::string scratchFile;

void removeScratchFile() { std::remove(scratchFile.c_str()); }

const char* scratchFileName() {
    if (scratchFile.empty()) {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/png_file_fuzz.XXXXXX";
        int descriptor = mkstemp(&pattern[0]);
        if (descriptor < 0) std::abort();
        close(descriptor);
        scratchFile = pattern;
        std::atexit(removeScratchFile);
    }
    return scratchFile.c_str();
}

void decodeAndCheck(const uint8_t* bytes, size_t length) {
    const char* fileName = scratchFileName();
    FILE* file = std::fopen(fileName, "wb");
    if (!file || std::fwrite(bytes, 1, length, file) != length || std::fclose(file) != 0) std::abort();
    PngSize header = readPngSize(fileName);
    ImageBuffer* image = loadPngFromFile(fileName);
    if (image && length < 24) __builtin_trap(); // shorter than the header
    checkDecodedImage(image, header);
    noteInputShape(bytes, length, image != nullptr);
    freeImage(image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzPngBytes(data, size, decodeAndCheck);
    return 0;
}
