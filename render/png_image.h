// render/png_image.h — PNG files and bytes to RGBA images, and back to files.
//
// Whatever a PNG stores (grey, grey with alpha, palette, RGB, RGBA; 1 to 16 bits; interlaced or not), a
// decoded image is 8 bits per channel RGBA, bottom row first, so that it uploads to GL unchanged with
// t = 0 at the image's bottom edge. Decoding is silent: anything wrong gives none (a null image); the
// texture maker above says what failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct ImageBuffer {
    int32_t width;   // pixels per row, as in the PNG header
    int32_t height;  // rows, as in the PNG header
    uint8_t* pixels; // width * height * 4 bytes R, G, B, A; the first row is the image's BOTTOM row
};

struct PngSize {
    int32_t width; // 0 when the data are not a PNG
    int32_t height;
};

// Largest image the decoder accepts: 8192 x 8192 pixels, 256 MiB of RGBA. Checked against the header
// before anything is allocated, so a forged header costs no memory.
constexpr int64_t maxPngPixels = 8192 * 8192;

// Largest allocation the decoder makes for one chunk other than the image data (text, profiles,
// unknown chunks): a chunk that declares more makes the file bad.
constexpr size_t maxPngChunkBytes = 1 << 20;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// A zero-filled (transparent black) image of width x height, or null when a side is not positive or
// the image would exceed maxPngPixels. Release with freeImage.
ImageBuffer* createImage(int32_t width, int32_t height);

// Opens fileName for reading if it is a regular file, without blocking on the open (a FIFO or a device
// is refused, never waited on). Null when missing, unreadable or not a regular file.
FILE* openRegularFile(const char* fileName);

// Decodes the file opened with openRegularFile. Null when it cannot be opened, is not a regular file, is
// empty or truncated, fails a checksum, is not a PNG, or is larger than maxPngPixels.
ImageBuffer* loadPngFromFile(const char* fileName);

// Decodes length bytes. Null for null bytes, a length of 48 or less (no real PNG is that short), or data
// that do not decode.
ImageBuffer* loadPngFromMemory(const uint8_t* bytes, size_t length);

// Releases an image from createImage or a loader; does nothing for null.
void freeImage(ImageBuffer* image);

// The IHDR width and height of a PNG file, read without decoding; (0, 0) for a missing or non-regular
// file, a file without the PNG signature, one too short to hold the header fields, one whose first chunk
// is not an IHDR of length 13, or a size field above 2^31 - 1.
PngSize readPngSize(const char* fileName);

// The same for bytes in memory; the caller guarantees 24 readable bytes. (0, 0) for null bytes and the
// same bad headers.
PngSize readPngSizeFromMemory(const uint8_t* bytes);

// Writes image as an 8-bit RGBA, non-interlaced PNG (top row first in the file, as PNG stores it).
// Carries no time stamp, so equal images give equal files. Returns false when nothing complete was
// written.
bool writePngFile(const char* fileName, const ImageBuffer& image);
