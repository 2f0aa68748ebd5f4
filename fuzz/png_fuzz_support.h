// fuzz/png_fuzz_support.h — what the two PNG fuzz targets share: checksum repair and the checks on a
// decoded image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/png_image.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// A copy of the bytes in which every whole chunk after the signature carries the CRC of its own type and
// data. A mutated chunk almost always fails its checksum, and libpng stops there; the repaired copy lets
// the mutation reach the code behind the check. Chunks are walked by their length fields while they fit.
std::vector<uint8_t> withRepairedChecksums(const uint8_t* bytes, size_t length);

// Traps unless a decoded image agrees with the header read without decoding (same positive width and
// height, within maxPngPixels) and every one of its width * height * 4 bytes can be read. Null passes.
void checkDecodedImage(const ImageBuffer* image, PngSize header);

// Tells libFuzzer what kind of PNG the bytes claim to be and which chunks they hold, and whether they
// decoded. libpng is the system's uninstrumented library, so its own branches give the fuzzer no
// feedback; these counters stand in for them, so that an input of a new colour type, depth, interlace or
// chunk kind is kept in the corpus.
void noteInputShape(const uint8_t* bytes, size_t length, bool decoded);

// Runs decodeAndCheck on the bytes as they came, then once more on the checksum-repaired copy when that
// differs.
void fuzzPngBytes(const uint8_t* bytes, size_t length, void (*decodeAndCheck)(const uint8_t*, size_t));
