// render/png_image.cpp — PNG decoding and encoding through libpng's classic interface.
#include "render/png_image.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct ByteSource {
    const uint8_t* bytes;
    size_t length;
    size_t offset; // bytes already handed to libpng
};

const uint8_t pngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// ---------------------------------------------------------------------------------------------------
// libpng callbacks
// ---------------------------------------------------------------------------------------------------

// libpng's own handlers print; failures here are silent. An error handler must not return, so it jumps
// back to the setjmp of the decode or encode call that is running.
void silentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void silentWarning(png_structp, png_const_charp) {}

// A short read is an error: libpng must never see a partly filled buffer as data.
void readFromMemory(png_structp png, png_bytep out, size_t count) {
    ByteSource* source = (ByteSource*)png_get_io_ptr(png);
    if (count > source->length - source->offset) png_error(png, "truncated");
    std::memcpy(out, source->bytes + source->offset, count);
    source->offset += count;
}

void readFromFile(png_structp png, png_bytep out, size_t count) {
    if (std::fread(out, 1, count, (FILE*)png_get_io_ptr(png)) != count) png_error(png, "truncated");
}

// Closes and removes a file whose writing failed, so no caller finds half an image under its name.
bool abandonFile(FILE* file, const char* fileName) {
    std::fclose(file);
    std::remove(fileName);
    return false;
}

uint32_t bigEndian32(const uint8_t* b) {
    return ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
}

// The size fields of the first 24 bytes of a file: only when they are the signature and an IHDR chunk
// of length 13 do bytes 16..23 hold a width and height, and PNG allows neither above 2^31 - 1.
PngSize headerSize(const uint8_t head[24]) {
    static const uint8_t ihdrStart[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (std::memcmp(head, pngSignature, 8) != 0 || std::memcmp(head + 8, ihdrStart, 8) != 0) return {0, 0};
    uint32_t width = bigEndian32(head + 16), height = bigEndian32(head + 20);
    if (width > INT32_MAX || height > INT32_MAX) return {0, 0};
    return {(int32_t)width, (int32_t)height};
}

// ---------------------------------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------------------------------

// Asks libpng for 8-bit RGBA whatever the file holds. 16-bit samples are cut to their high byte
// (strip, not scale), and a tRNS colour key is compared at the file's own depth before the cut, so a
// 16-bit pixel that only shares the key's high bytes stays opaque.
void requestRgba8(png_structp png, png_infop info) {
    int colourType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER); // only acts where no alpha channel came out above
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// Decodes one PNG from whatever reader delivers its bytes. Every libpng error, the readers' included,
// longjmps to the setjmp below; no object with a destructor is live across it, and the two pointers
// assigned after it are volatile so that the error path frees what they hold at that moment.
ImageBuffer* decodePng(png_rw_ptr reader, void* source) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, silentError, silentWarning);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    ImageBuffer* volatile image = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        freeImage(image);
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }

    // libpng allocates what a text chunk declares before reading it (an 81-byte file may claim 2 GiB),
    // whatever the chunk limit. The decoder uses no ancillary chunk but tRNS, so all the others are
    // skipped unread (-1: every known ancillary chunk but tRNS, and all unknown ones). The limits bound
    // what is left, such as inflated data; image data are bounded by maxPngPixels instead.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png, maxPngChunkBytes);
    png_set_chunk_cache_max(png, 128);
    png_set_user_limits(png, 1000000, 1000000); // libpng's usual bound, whatever its build chose
    png_set_read_fn(png, source, reader);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if ((int64_t)width * height > maxPngPixels) png_error(png, "too large");

    requestRgba8(png, info);
    if (png_get_rowbytes(png, info) != (size_t)width * 4) png_error(png, "not RGBA");

    image = createImage((int32_t)width, (int32_t)height);
    rows = (png_bytep*)std::malloc(sizeof(png_bytep) * height);
    if (!image || !rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; y++) // the file's top row goes last
        rows[y] = image->pixels + (size_t)(height - 1 - y) * width * 4;
    png_read_image(png, rows);
    png_read_end(png, nullptr); // checks the chunks up to IEND: a file cut after its pixels is bad too

    ImageBuffer* result = image;
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

ImageBuffer* createImage(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || (int64_t)width * height > maxPngPixels) return nullptr;
    ImageBuffer* image = (ImageBuffer*)std::malloc(sizeof(ImageBuffer));
    uint8_t* pixels = (uint8_t*)std::calloc((size_t)width * height, 4);
    if (!image || !pixels) {
        std::free(image);
        std::free(pixels);
        return nullptr;
    }
    *image = ImageBuffer{width, height, pixels};
    return image;
}

void freeImage(ImageBuffer* image) {
    if (!image) return;
    std::free(image->pixels);
    std::free(image);
}

// Opening a FIFO or a device for reading may wait forever for a writer: the file is opened without
// waiting, and only a regular file is read (O_NONBLOCK means nothing for those, so reads stay plain).
FILE* openRegularFile(const char* fileName) {
    if (!fileName) return nullptr;
    const int descriptor = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status;
    FILE* file = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) ? fdopen(descriptor, "rb") : nullptr;
    if (!file) close(descriptor);
    return file;
}

// Both loaders take only bytes that start as every PNG must, with the signature and the header chunk,
// so that they agree with the size readers: libpng alone would skip an ancillary chunk placed first.
ImageBuffer* loadPngFromFile(const char* fileName) {
    FILE* file = openRegularFile(fileName);
    if (!file) return nullptr;
    uint8_t head[24];
    bool startsRight = std::fread(head, 1, 24, file) == 24 && headerSize(head).width > 0 &&
                       std::fseek(file, 0, SEEK_SET) == 0;
    ImageBuffer* image = startsRight ? decodePng(readFromFile, file) : nullptr;
    std::fclose(file);
    return image;
}

ImageBuffer* loadPngFromMemory(const uint8_t* bytes, size_t length) {
    if (!bytes || length <= 48 || headerSize(bytes).width <= 0) return nullptr;
    ByteSource source = {bytes, length, 0};
    return decodePng(readFromMemory, &source);
}

PngSize readPngSize(const char* fileName) {
    PngSize size = {0, 0};
    FILE* file = openRegularFile(fileName);
    if (!file) return size;
    uint8_t head[24];
    if (std::fread(head, 1, 24, file) == 24) size = headerSize(head);
    std::fclose(file);
    return size;
}

PngSize readPngSizeFromMemory(const uint8_t* bytes) {
    if (!bytes) return PngSize{0, 0};
    return headerSize(bytes);
}

bool writePngFile(const char* fileName, const ImageBuffer& image) {
    if (!fileName || !image.pixels || image.width <= 0 || image.height <= 0) return false;
    FILE* file = std::fopen(fileName, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, silentError, silentWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, &info);
        return abandonFile(file, fileName);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return abandonFile(file, fileName);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, (png_uint_32)image.width, (png_uint_32)image.height, 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t row = image.height - 1; row >= 0; row--) // bottom-first buffer, top-first file
        png_write_row(png, image.pixels + (size_t)row * image.width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        std::remove(fileName);
        return false;
    }
    return true;
}
