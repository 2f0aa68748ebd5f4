// fuzz/png_memory_fuzz.cpp — libFuzzer target: PNG bytes in memory through loadPngFromMemory and
// readPngSizeFromMemory.
#include <cstring>
#include <memory>

#include "fuzz/png_fuzz_support.h"

namespace {

// readPngSizeFromMemory is promised exactly 24 readable bytes, no more, so that AddressSanitizer sees a
// read past them.
void decodeAndCheck(const uint8_t* bytes, size_t length) {
    PngSize header = {0, 0};
    if (length >= 24) {
        std::unique_ptr<uint8_t[]> head(new uint8_t[24]);
        std::memcpy(head.get(), bytes, 24);
        header = readPngSizeFromMemory(head.get());
    }
    ImageBuffer* image = loadPngFromMemory(bytes, length);
    if (image && length <= 48) __builtin_trap(); // no real PNG is that short
    checkDecodedImage(image, header);
    noteInputShape(bytes, length, image != nullptr);
    freeImage(image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzPngBytes(data, size, decodeAndCheck);
    return 0;
}
