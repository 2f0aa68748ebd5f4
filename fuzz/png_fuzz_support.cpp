// fuzz/png_fuzz_support.cpp — checksum repair and decoded-image checks for the PNG fuzz targets.
#include "fuzz/png_fuzz_support.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

uint32_t bigEndian32(const uint8_t* b) {
    return ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
}

// Ancillary and critical chunk kinds libpng knows; anything else counts as one more kind.
const char knownChunks[][5] = {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "cHRM", "gAMA", "iCCP", "sBIT",
                               "sRGB", "cICP", "tEXt", "zTXt", "iTXt", "bKGD", "hIST", "pHYs", "sPLT",
                               "tIME", "oFFs", "pCAL", "sCAL", "eXIf", "acTL", "fcTL"};
const int knownChunkCount = sizeof knownChunks / sizeof knownChunks[0];

// Counters libFuzzer reads like its own coverage: each non-zero counter (and its magnitude bucket) is a
// feature. Laid out as [colour type 0..7][bit depth 0..5][interlace 0..2][decoded] for the header, then
// [chunk kind][decoded] for the chunks.
const int headerCounters = 8 * 6 * 3 * 2;
__attribute__((section("__libfuzzer_extra_counters")))
uint8_t shapeCounters[headerCounters + (knownChunkCount + 1) * 2];

// How many of a kind is a feature too, so a counter stops at its top instead of wrapping back to few.
void bump(uint8_t& counter) {
    if (counter < 255) counter++;
}

int depthIndex(uint8_t depth) {
    switch (depth) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    case 16:
        return 4;
    default:
        return 5;
    }
}

int chunkIndex(const uint8_t* type) {
    for (int i = 0; i < knownChunkCount; i++)
        if (std::memcmp(type, knownChunks[i], 4) == 0) return i;
    return knownChunkCount;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

std::vector<uint8_t> withRepairedChecksums(const uint8_t* bytes, size_t length) {
    std::vector<uint8_t> copy(bytes, bytes + length);
    size_t offset = 8;              // past the signature
    while (offset + 12 <= length) { // length, type and CRC: 12 bytes around the data
        uint32_t dataLength = bigEndian32(&copy[offset]);
        if (dataLength > length - offset - 12) break;
        uint32_t crc = (uint32_t)crc32(0, &copy[offset + 4], dataLength + 4);
        uint8_t* field = &copy[offset + 8 + dataLength];
        field[0] = (uint8_t)(crc >> 24);
        field[1] = (uint8_t)(crc >> 16);
        field[2] = (uint8_t)(crc >> 8);
        field[3] = (uint8_t)crc;
        offset += 12 + (size_t)dataLength;
    }
    return copy;
}

void checkDecodedImage(const ImageBuffer* image, PngSize header) {
    if (!image) return;
    if (image->width <= 0 || image->height <= 0 || !image->pixels) __builtin_trap();
    if (image->width != header.width || image->height != header.height) __builtin_trap();
    if ((int64_t)image->width * image->height > maxPngPixels) __builtin_trap();
    // Reading every byte lets AddressSanitizer see a pixel block shorter than its size claims.
    size_t bytes = (size_t)image->width * image->height * 4;
    volatile uint8_t sink = 0;
    for (size_t i = 0; i < bytes; i++) sink = sink ^ image->pixels[i];
    (void)sink;
}

void noteInputShape(const uint8_t* bytes, size_t length, bool decoded) {
    if (length < 29) return; // the IHDR fields end at byte 28
    int colourType = bytes[25] < 7 ? bytes[25] : 7;
    int interlace = bytes[28] < 2 ? bytes[28] : 2;
    int header = ((colourType * 6 + depthIndex(bytes[24])) * 3 + interlace) * 2 + decoded;
    bump(shapeCounters[header]);
    for (size_t offset = 8; offset + 12 <= length;) {
        uint32_t dataLength = bigEndian32(bytes + offset);
        bump(shapeCounters[headerCounters + chunkIndex(bytes + offset + 4) * 2 + decoded]);
        if (dataLength > length - offset - 12) break;
        offset += 12 + (size_t)dataLength;
    }
}

void fuzzPngBytes(const uint8_t* bytes, size_t length, void (*decodeAndCheck)(const uint8_t*, size_t)) {
    decodeAndCheck(bytes, length);
    if (length < 8) return;
    std::vector<uint8_t> repaired = withRepairedChecksums(bytes, length);
    if (!std::equal(repaired.begin(), repaired.end(), bytes))
        decodeAndCheck(repaired.data(), repaired.size());
}
