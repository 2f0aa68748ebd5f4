// PNG decoding of every colour type, bit depth and interlace method, bad files, the header size
// readers and the writer. Fixtures are written by the test itself with libpng into a temp folder.
#include "render/png_image.h"
#include "render/texture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/private_folders.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// Fixture images
// ---------------------------------------------------------------------------------------------------

const int fixtureWidth = 9; // 9 x 7 gives every Adam7 pass at least one pixel, and odd row bytes at 1 bit
const int fixtureHeight = 7;

struct FixtureFormat {
    const char* name;
    int colourType;
    int bitDepth;
    bool transparency; // a tRNS chunk: palette alphas, or a grey / RGB colour key
};

int channelCount(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1; // grey, palette index
    }
}

// A fixed spread of sample values; 16-bit ones have low bytes unlike their high bytes, so that keeping
// the high byte and rounding to nearest give different results.
uint32_t sampleAt(int x, int y, int channel, int bitDepth) {
    uint32_t h = (uint32_t)(x * 73856093) ^ (uint32_t)(y * 19349663) ^ (uint32_t)(channel * 83492791 + 7);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h & ((1u << bitDepth) - 1);
}

// The stored samples of a format: the key pixel's neighbour is made to differ from the colour key in
// its lowest bit only, so a 16-bit key must be compared at full depth.
struct FixtureImage {
    FixtureFormat format;
    std::vector<uint32_t> samples;  // row-major from the top, channelCount per pixel
    std::vector<png_color> palette; // 2^bitDepth entries for palette images
    std::vector<uint8_t> paletteAlpha;
    png_color_16 key; // colour key: the top-left pixel's samples
};

FixtureImage makeFixture(const FixtureFormat& format) {
    FixtureImage image{format, {}, {}, {}, {}};
    int channels = channelCount(format.colourType);
    for (int y = 0; y < fixtureHeight; y++)
        for (int x = 0; x < fixtureWidth; x++)
            for (int c = 0; c < channels; c++) image.samples.push_back(sampleAt(x, y, c, format.bitDepth));
    if (format.colourType == PNG_COLOR_TYPE_PALETTE) {
        int entries = 1 << format.bitDepth;
        for (int i = 0; i < entries; i++)
            image.palette.push_back(
                png_color{(png_byte)(i * 37 + 5), (png_byte)(255 - i * 11), (png_byte)(i * 101)});
        for (int i = 0; i < entries / 2 + 1 && i < entries; i++) // entries past the chunk stay opaque
            image.paletteAlpha.push_back((uint8_t)(i * 73 % 256));
    } else if (format.transparency) {
        uint32_t* first = image.samples.data();
        if (channels == 1)
            image.key.gray = (png_uint_16)first[0];
        else
            image.key =
                png_color_16{0, (png_uint_16)first[0], (png_uint_16)first[1], (png_uint_16)first[2], 0};
        for (int c = 0; c < channels; c++) image.samples[channels + c] = first[c];
        image.samples[channels] ^= 1;
    }
    return image;
}

uint8_t to8Bits(uint32_t sample, int bitDepth) {
    if (bitDepth == 16) return (uint8_t)(sample >> 8);
    return (uint8_t)(sample * 255 / ((1u << bitDepth) - 1));
}

// What the decoder must deliver, computed from the samples: RGBA 8, bottom row first.
std::vector<uint8_t> expectedRgba(const FixtureImage& image) {
    const FixtureFormat& f = image.format;
    int channels = channelCount(f.colourType);
    std::vector<uint8_t> rgba((size_t)fixtureWidth * fixtureHeight * 4);
    for (int y = 0; y < fixtureHeight; y++)
        for (int x = 0; x < fixtureWidth; x++) {
            const uint32_t* s = &image.samples[((size_t)y * fixtureWidth + x) * channels];
            uint8_t* out = &rgba[((size_t)(fixtureHeight - 1 - y) * fixtureWidth + x) * 4];
            bool keyed =
                f.transparency && f.colourType != PNG_COLOR_TYPE_PALETTE &&
                (channels == 1 ? s[0] == image.key.gray
                               : s[0] == image.key.red && s[1] == image.key.green && s[2] == image.key.blue);
            uint8_t alpha = keyed ? 0 : 255;
            switch (f.colourType) {
            case PNG_COLOR_TYPE_PALETTE: {
                png_color c = image.palette[s[0]];
                alpha = s[0] < image.paletteAlpha.size() && f.transparency ? image.paletteAlpha[s[0]] : 255;
                out[0] = c.red, out[1] = c.green, out[2] = c.blue, out[3] = alpha;
                break;
            }
            case PNG_COLOR_TYPE_GRAY:
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                out[0] = out[1] = out[2] = to8Bits(s[0], f.bitDepth);
                out[3] = channels == 2 ? to8Bits(s[1], f.bitDepth) : alpha;
                break;
            default:
                for (int c = 0; c < 3; c++) out[c] = to8Bits(s[c], f.bitDepth);
                out[3] = channels == 4 ? to8Bits(s[3], f.bitDepth) : alpha;
            }
        }
    return rgba;
}

// Packs samples into PNG rows: below 8 bits most significant first, 16 bits big-endian.
std::vector<uint8_t> packRows(const FixtureImage& image, size_t& rowBytes) {
    int channels = channelCount(image.format.colourType);
    int depth = image.format.bitDepth;
    rowBytes = ((size_t)fixtureWidth * channels * depth + 7) / 8;
    std::vector<uint8_t> packed(rowBytes * fixtureHeight, 0);
    for (int y = 0; y < fixtureHeight; y++)
        for (int i = 0; i < fixtureWidth * channels; i++) {
            uint32_t v = image.samples[(size_t)y * fixtureWidth * channels + i];
            uint8_t* row = &packed[y * rowBytes];
            if (depth == 16)
                row[2 * i] = (uint8_t)(v >> 8), row[2 * i + 1] = (uint8_t)v;
            else if (depth == 8)
                row[i] = (uint8_t)v;
            else
                row[i * depth / 8] |= (uint8_t)(v << (8 - depth - i * depth % 8));
        }
    return packed;
}

// libpng's writer; only plain pointers are live across its setjmp.
bool writeFixtureFile(const char* path, const FixtureImage& image, bool interlaced, png_bytep* rows) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    const FixtureFormat& f = image.format;
    png_set_IHDR(png, info, fixtureWidth, fixtureHeight, f.bitDepth, f.colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (f.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, image.palette.data(), (int)image.palette.size());
        if (f.transparency)
            png_set_tRNS(png, info, image.paletteAlpha.data(), (int)image.paletteAlpha.size(), nullptr);
    } else if (f.transparency) {
        png_set_tRNS(png, info, nullptr, 0, &image.key);
    }
    png_write_info(png, info);
    png_write_image(png, rows); // runs the Adam7 passes itself when interlaced
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// ---------------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------------

class PngFiles : public testing::Test {
  protected:
    static std::filesystem::path folder;

    static void SetUpTestSuite() { folder = freshTemporaryFolder("png_image_test"); }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    static std::string pathOf(const std::string& name) { return (folder / name).string(); }

    static std::string writeFixture(const FixtureImage& image, bool interlaced, const std::string& name) {
        size_t rowBytes = 0;
        std::vector<uint8_t> packed = packRows(image, rowBytes);
        std::vector<png_bytep> rows;
        for (int y = 0; y < fixtureHeight; y++) rows.push_back(&packed[y * rowBytes]);
        std::string path = pathOf(name);
        EXPECT_TRUE(writeFixtureFile(path.c_str(), image, interlaced, rows.data())) << name;
        return path;
    }

    static std::vector<uint8_t> bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    static std::string writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = pathOf(name);
        std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
        return path;
    }

    // An RGBA 8 fixture of fixtureWidth x fixtureHeight, as file bytes.
    static std::vector<uint8_t> validPngBytes() {
        FixtureImage image = makeFixture({"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false});
        return bytesOf(writeFixture(image, false, "valid.png"));
    }
};

std::filesystem::path PngFiles::folder;

// Sets the CRC of the chunk whose data start at dataOffset with dataLength bytes.
void fixChunkCrc(std::vector<uint8_t>& png, size_t dataOffset, size_t dataLength) {
    uint32_t crc = (uint32_t)crc32(0, &png[dataOffset - 4], (uInt)dataLength + 4); // type and data
    for (int i = 0; i < 4; i++) png[dataOffset + dataLength + i] = (uint8_t)(crc >> (24 - 8 * i));
}

void setHeaderSize(std::vector<uint8_t>& png, uint32_t width, uint32_t height) {
    for (int i = 0; i < 4; i++) {
        png[16 + i] = (uint8_t)(width >> (24 - 8 * i));
        png[20 + i] = (uint8_t)(height >> (24 - 8 * i));
    }
    fixChunkCrc(png, 16, 13);
}

size_t firstIdatData(const std::vector<uint8_t>& png) {
    for (size_t at = 8; at + 8 <= png.size();) {
        uint32_t length = ((uint32_t)png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) return at + 8;
        at += 12 + length;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------------------------------

TEST_F(PngFiles, EveryColourTypeDepthAndInterlaceDecodesToRgba8BottomRowFirst) {
    const FixtureFormat formats[] = {
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, false},
        {"grey2", PNG_COLOR_TYPE_GRAY, 2, false},
        {"grey4", PNG_COLOR_TYPE_GRAY, 4, false},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8, false},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16, false},
        {"grey4key", PNG_COLOR_TYPE_GRAY, 4, true},
        {"grey16key", PNG_COLOR_TYPE_GRAY, 16, true},
        {"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
        {"greyalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
        {"palette1", PNG_COLOR_TYPE_PALETTE, 1, false},
        {"palette2", PNG_COLOR_TYPE_PALETTE, 2, false},
        {"palette4", PNG_COLOR_TYPE_PALETTE, 4, false},
        {"palette8", PNG_COLOR_TYPE_PALETTE, 8, false},
        {"palette1trns", PNG_COLOR_TYPE_PALETTE, 1, true},
        {"palette2trns", PNG_COLOR_TYPE_PALETTE, 2, true},
        {"palette4trns", PNG_COLOR_TYPE_PALETTE, 4, true},
        {"palette8trns", PNG_COLOR_TYPE_PALETTE, 8, true},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, false},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16, false},
        {"rgb8key", PNG_COLOR_TYPE_RGB, 8, true},
        {"rgb16key", PNG_COLOR_TYPE_RGB, 16, true},
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
    };
    for (const FixtureFormat& format : formats)
        for (bool interlaced : {false, true}) {
            std::string name = std::string(format.name) + (interlaced ? "-adam7" : "");
            FixtureImage fixture = makeFixture(format);
            std::string path = writeFixture(fixture, interlaced, name + ".png");
            std::vector<uint8_t> expected = expectedRgba(fixture);
            std::vector<uint8_t> bytes = bytesOf(path);
            ImageBuffer* fromFile = loadPngFromFile(path.c_str());
            ImageBuffer* fromMemory = loadPngFromMemory(bytes.data(), bytes.size());
            for (ImageBuffer* image : {fromFile, fromMemory}) {
                ASSERT_NE(image, nullptr) << name;
                EXPECT_EQ(image->width, fixtureWidth) << name;
                EXPECT_EQ(image->height, fixtureHeight) << name;
                std::vector<uint8_t> got(image->pixels, image->pixels + expected.size());
                for (size_t i = 0; i < expected.size(); i++)
                    if (got[i] != expected[i]) {
                        ADD_FAILURE()
                            << name << ": byte " << i << " (pixel " << i / 4 << " of the bottom-first "
                            << "buffer, channel " << i % 4 << ") is " << (int)got[i] << ", expected "
                            << (int)expected[i];
                        break;
                    }
            }
            freeImage(fromFile);
            freeImage(fromMemory);
        }
}

TEST_F(PngFiles, TopLeftPixelLandsInTheLastRowAndKeyedPixelsAreClear) {
    FixtureImage fixture = makeFixture({"rgb16key", PNG_COLOR_TYPE_RGB, 16, true});
    ImageBuffer* image = loadPngFromFile(writeFixture(fixture, false, "corner.png").c_str());
    ASSERT_NE(image, nullptr);
    const uint8_t* lastRow = image->pixels + (size_t)(fixtureHeight - 1) * fixtureWidth * 4;
    EXPECT_EQ(lastRow[0], fixture.samples[0] >> 8); // high byte of the top-left red sample
    EXPECT_EQ(lastRow[1], fixture.samples[1] >> 8);
    EXPECT_EQ(lastRow[3], 0) << "the top-left pixel is the colour key";
    EXPECT_EQ(lastRow[4 + 3], 255) << "its neighbour differs from the key in the lowest bit only";
    freeImage(image);
}

TEST_F(PngFiles, BadFilesGiveNoneSilently) {
    std::vector<uint8_t> good = validPngBytes();
    size_t idat = firstIdatData(good);
    ASSERT_GT(idat, 0u);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"text", std::vector<uint8_t>(200, 'x')});
    std::vector<uint8_t> crc = good;
    crc[idat + 2] ^= 0x40;
    cases.push_back({"idat checksum", crc});
    std::vector<uint8_t> header = good;
    header[17] ^= 0x01; // width changed, IHDR checksum not
    cases.push_back({"ihdr checksum", header});
    std::vector<uint8_t> huge = good;
    setHeaderSize(huge, 65536, 65536); // 16 GiB of RGBA if it were believed
    cases.push_back({"65536 x 65536", huge});
    std::vector<uint8_t> justOver = good;
    setHeaderSize(justOver, 8193, 8192);
    cases.push_back({"one column over the pixel cap", justOver});
    std::vector<uint8_t> zero = good;
    setHeaderSize(zero, 0, 7);
    cases.push_back({"zero width", zero});
    for (size_t cut : {(size_t)8, (size_t)33, idat + 4, good.size() / 2, good.size() - 12, good.size() - 1})
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + (long)cut)});

    // Collected, not asserted, while output is captured: a failure message would land in the capture.
    std::vector<std::string> decoded;
    auto expectNone = [&](ImageBuffer* image, const std::string& what) {
        if (image) decoded.push_back(what);
        freeImage(image);
    };
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        std::string what = std::string(c.name) + ", " + std::to_string(c.bytes.size()) + " bytes";
        expectNone(loadPngFromFile(writeBytes("bad.png", c.bytes).c_str()), what + " (file)");
        expectNone(loadPngFromMemory(c.bytes.data(), c.bytes.size()), what + " (memory)");
    }
    // Every prefix of a good file is bad: decoding reads on to the end chunk.
    for (size_t length = 0; length < good.size(); length++)
        expectNone(loadPngFromMemory(good.data(), length), "prefix of " + std::to_string(length));
    expectNone(loadPngFromFile(pathOf("missing.png").c_str()), "missing file");
    expectNone(loadPngFromFile(folder.c_str()), "a folder, which opens but does not read");
    expectNone(loadPngFromFile(nullptr), "null file name");
    expectNone(loadPngFromMemory(nullptr, good.size()), "null bytes");
    std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(decoded.empty()) << "decoded although bad: " << testing::PrintToString(decoded);

    ImageBuffer* whole = loadPngFromMemory(good.data(), good.size());
    EXPECT_NE(whole, nullptr) << "the unbroken file still decodes";
    freeImage(whole);
    freeImage(nullptr);
}

// The peak virtual size of this process in kB: a large malloc maps its whole size at once, touched or not.
long peakVirtualKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmPeak:", 0) == 0) return std::strtol(line.c_str() + 7, nullptr, 10);
    return -1;
}

// A chunk header that declares far more than the file holds must not make the decoder ask for it. The
// decode runs in a child, whose peak starts at its size when forked, so earlier tests do not hide it.
TEST_F(PngFiles, OversizedChunksAskForNoMoreThanTheChunkBound) {
    std::vector<uint8_t> good = validPngBytes();
    struct Case {
        const char* type;
        uint32_t length;
    } cases[] = {{"tEXt", 0x7FFFFFF0u}, {"zTXt", 0x7FFFFFF0u}, {"iCCP", 0x40000000u}, {"prVt", 0x7FFFFFF0u}};
    for (const Case& c : cases) {
        std::vector<uint8_t> file(good.begin(), good.begin() + 33); // signature and IHDR
        for (int i = 0; i < 4; i++) file.push_back((uint8_t)(c.length >> (24 - 8 * i)));
        file.insert(file.end(), c.type, c.type + 4);
        const char text[] = "Comment\0forty-one bytes of a chunk that goes on";
        file.insert(file.end(), text, text + 40);
        ASSERT_EQ(file.size(), 81u);
        std::string path = writeBytes("oversized.png", file);

        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            long before = peakVirtualKb();
            ImageBuffer* fromFile = loadPngFromFile(path.c_str());
            ImageBuffer* fromMemory = loadPngFromMemory(file.data(), file.size());
            long grownKb = peakVirtualKb() - before;
            _exit(fromFile || fromMemory ? 2 : before < 0 || grownKb > 64 * 1024 ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.type;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.type << ": 1 is a large allocation, 2 a decoded image";
    }
}

// ---------------------------------------------------------------------------------------------------
// Header sizes
// ---------------------------------------------------------------------------------------------------

TEST_F(PngFiles, SizeReadersTakeTheHeaderOrGiveZero) {
    std::vector<uint8_t> good = validPngBytes();
    std::string valid = writeBytes("size.png", good);
    PngSize size = readPngSize(valid.c_str());
    EXPECT_EQ(size.width, fixtureWidth);
    EXPECT_EQ(size.height, fixtureHeight);
    size = readPngSizeFromMemory(good.data());
    EXPECT_EQ(size.width, fixtureWidth);
    EXPECT_EQ(size.height, fixtureHeight);

    std::vector<uint8_t> forged = good;
    setHeaderSize(forged, 300000, 2); // the readers do not decode, they only report the header
    size = readPngSize(writeBytes("forged.png", forged).c_str());
    EXPECT_EQ(size.width, 300000);
    EXPECT_EQ(size.height, 2);

    std::vector<uint8_t> notPng = good;
    notPng[1] = 'Q';
    std::vector<uint8_t> shortFile(good.begin(), good.begin() + 20);
    struct Case {
        const char* name;
        std::string path;
    } zeroCases[] = {{"not a PNG", writeBytes("notpng.png", notPng)},
                     {"missing", pathOf("missing.png")},
                     {"shorter than the size fields", writeBytes("short.png", shortFile)}};
    for (const Case& c : zeroCases) {
        size = readPngSize(c.path.c_str());
        EXPECT_EQ(size.width, 0) << c.name;
        EXPECT_EQ(size.height, 0) << c.name;
    }
    size = readPngSizeFromMemory(notPng.data());
    EXPECT_EQ(size.width | size.height, 0);

    // Bytes 16..23 are sizes only in an IHDR of length 13 right after the signature, and neither may
    // exceed 2^31 - 1.
    std::vector<uint8_t> otherFirst = good;
    for (int i = 0; i < 4; i++) otherFirst.at(12 + i) = (uint8_t)"tEXt"[i];
    std::vector<uint8_t> longHeader = good;
    longHeader[11] = 14;
    std::vector<uint8_t> negative = good;
    setHeaderSize(negative, 0x80000000u, 7);
    struct Bad {
        const char* name;
        const std::vector<uint8_t>& bytes;
    } bad[] = {{"tEXt first", otherFirst}, {"IHDR length 14", longHeader}, {"width 2^31", negative}};
    for (const Bad& b : bad) {
        size = readPngSizeFromMemory(b.bytes.data());
        EXPECT_EQ(size.width | size.height, 0) << b.name;
        size = readPngSize(writeBytes("badheader.png", b.bytes).c_str());
        EXPECT_EQ(size.width | size.height, 0) << b.name;
    }
    size = readPngSizeFromMemory(nullptr);
    EXPECT_EQ(size.width | size.height, 0);
}

// Every PNG starts with its header chunk. An ancillary chunk before it, which libpng would skip as it
// skips every ancillary chunk here, makes bytes that the size readers call no PNG: the loaders must say
// the same, or an image would come back whose size no header states.
TEST_F(PngFiles, AChunkBeforeTheHeaderIsNoPng) {
    std::vector<uint8_t> good = validPngBytes();
    const uint8_t chunk[8] = {'p', 'r', 'V', 't', 1, 2, 3, 4};
    std::vector<uint8_t> early(good.begin(), good.begin() + 8);
    const uint8_t length[4] = {0, 0, 0, 4};
    early.insert(early.end(), length, length + 4);
    early.insert(early.end(), chunk, chunk + 8);
    uint32_t crc = (uint32_t)crc32(crc32(0, nullptr, 0), chunk, 8);
    for (int shift = 24; shift >= 0; shift -= 8) early.push_back((uint8_t)(crc >> shift));
    early.insert(early.end(), good.begin() + 8, good.end());

    PngSize size = readPngSizeFromMemory(early.data());
    EXPECT_EQ(size.width | size.height, 0);
    ImageBuffer* image = loadPngFromMemory(early.data(), early.size());
    EXPECT_EQ(image, nullptr);
    freeImage(image);
    image = loadPngFromFile(writeBytes("early-chunk.png", early).c_str());
    EXPECT_EQ(image, nullptr);
    freeImage(image);
}

// ---------------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------------

TEST_F(PngFiles, WrittenImagesReadBackUnchanged) {
    ImageBuffer* image = createImage(5, 3);
    ASSERT_NE(image, nullptr);
    for (int i = 0; i < 5 * 3 * 4; i++) image->pixels[i] = (uint8_t)(i * 29 + 3);
    std::string path = pathOf("written.png");
    ASSERT_TRUE(writePngFile(path.c_str(), *image));
    ImageBuffer* back = loadPngFromFile(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 5);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(std::memcmp(back->pixels, image->pixels, 5 * 3 * 4), 0);
    freeImage(back);

    std::string nowhere = pathOf("no-such-folder/written.png");
    EXPECT_FALSE(writePngFile(nowhere.c_str(), *image));
    freeImage(image);

    EXPECT_EQ(createImage(0, 4), nullptr);
    EXPECT_EQ(createImage(8193, 8192), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Files that are not regular
// ---------------------------------------------------------------------------------------------------

// A FIFO with no writer blocks a plain open for reading forever: the loaders must refuse it at once, and
// the reason given for the missing texture must not open it either. A hang here is the failure (the
// test would never end), so nothing is timed.
TEST_F(PngFiles, AFifoOrAFolderIsRefusedWithoutWaitingAndNamedForWhatItIs) {
    const std::string fifo = pathOf("fifo.png"), folderPath = pathOf("folder.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::create_directory(folderPath));
    for (const std::string& path : {fifo, folderPath}) {
        EXPECT_EQ(openRegularFile(path.c_str()), nullptr) << path;
        EXPECT_EQ(loadPngFromFile(path.c_str()), nullptr) << path;
        EXPECT_EQ(readPngSize(path.c_str()).width, 0) << path;
        EXPECT_STREQ(artFileProblem(path.c_str()), "not a regular file") << path;
    }
    EXPECT_STREQ(artFileProblem(pathOf("absent.png").c_str()), std::strerror(ENOENT));
    const std::string garbage = pathOf("garbage.png");
    std::FILE* file = std::fopen(garbage.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not an image at all", file);
    std::fclose(file);
    EXPECT_STREQ(artFileProblem(garbage.c_str()), "not a PNG image this game can read");
    EXPECT_STREQ(artFileProblem(nullptr), "no file name");
    std::FILE* regular = openRegularFile(garbage.c_str());
    ASSERT_NE(regular, nullptr);
    EXPECT_EQ(std::fgetc(regular), 'n');
    std::fclose(regular);
}
