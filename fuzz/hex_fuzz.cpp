// fuzz/hex_fuzz.cpp — libFuzzer target: any text through decodeHex.
#include <string>

#include "render/text.h"

static bool isUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built from pointer and length, the string's heap block ends just past its terminator, so a read
    // beyond the text lands outside it.
    std::string text((const char*)data, size);
    std::vector<uint8_t> bytes = decodeHex(text);
    if (bytes.size() != size / 2) __builtin_trap();

    // Upper-case digits must come back unchanged when the bytes are written out again.
    static const char digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < bytes.size(); i++) {
        char high = text[2 * i], low = text[2 * i + 1];
        if (isUpperHexDigit(high) && isUpperHexDigit(low) &&
            (digits[bytes[i] >> 4] != high || digits[bytes[i] & 15] != low))
            __builtin_trap();
    }
    return 0;
}
