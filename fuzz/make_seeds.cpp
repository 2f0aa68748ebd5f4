// fuzz/make_seeds.cpp — writes the fuzzers' seed corpora: make_seeds <png folder> <hex folder>.
//
// The PNG seeds are small images of every colour type and bit depth PNG allows, with and without a
// transparency chunk where the type takes one, each also interlaced, and one image carrying the
// ancillary chunks libpng parses (text, compressed text, gamma, chromaticities and the like). The pixel
// values follow a fixed pattern, so the same build writes the same files every time.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct SeedKind {
    int colourType; // PNG_COLOR_TYPE_*
    int bitDepth;
    bool transparency; // writes a tRNS chunk
    bool interlaced;   // Adam7
    bool ancillary;    // adds the text, gamma and similar chunks
};

// 9 x 7 pixels: every Adam7 pass has pixels, and rows of 1, 2 and 4-bit samples end in padding bits.
const int seedWidth = 9;
const int seedHeight = 7;

// ---------------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------------

int channelsOf(int colourType) {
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

// Sample c of pixel (x, y): a pattern that uses the whole range of the depth.
unsigned sampleAt(int x, int y, int c, int bitDepth) {
    unsigned value = (unsigned)(x * 37 + y * 91 + c * 53) * 2654435761u >> 7;
    return value & ((1u << bitDepth) - 1);
}

// Packs one row the way PNG stores it: samples of less than a byte fill from the high bits, 16-bit ones
// are big-endian.
std::vector<png_byte> packRow(int y, int channels, int bitDepth) {
    std::vector<png_byte> row(((size_t)seedWidth * channels * bitDepth + 7) / 8, 0);
    size_t bit = 0;
    for (int x = 0; x < seedWidth; x++)
        for (int c = 0; c < channels; c++, bit += bitDepth) {
            unsigned sample = sampleAt(x, y, c, bitDepth);
            if (bitDepth == 16) {
                row[bit / 8] = (png_byte)(sample >> 8);
                row[bit / 8 + 1] = (png_byte)sample;
            } else {
                row[bit / 8] |= (png_byte)(sample << (8 - bitDepth - bit % 8));
            }
        }
    return row;
}

void addTransparency(png_structp png, png_infop info, const SeedKind& kind) {
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_byte alphas[3] = {0, 128, 200}; // fewer than the entries: the rest stay opaque
        int entries = 1 << kind.bitDepth;
        png_set_tRNS(png, info, alphas, entries < 3 ? entries : 3, nullptr);
    } else {
        png_color_16 key = {0, 0, 0, 0, 0}; // the colour of pixel (0, 0) becomes transparent
        key.gray = (png_uint_16)sampleAt(0, 0, 0, kind.bitDepth);
        key.red = key.gray;
        key.green = (png_uint_16)sampleAt(0, 0, 1, kind.bitDepth);
        key.blue = (png_uint_16)sampleAt(0, 0, 2, kind.bitDepth);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
}

void addAncillaryChunks(png_structp png, png_infop info) {
    png_text texts[3] = {};
    texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = (png_charp) "Title";
    texts[0].text = (png_charp) "seed";
    texts[1].compression = PNG_TEXT_COMPRESSION_zTXt;
    texts[1].key = (png_charp) "Comment";
    texts[1].text = (png_charp) "a compressed comment, long enough to be worth compressing at all";
    texts[2].compression = PNG_ITXT_COMPRESSION_zTXt;
    texts[2].key = (png_charp) "Description";
    texts[2].lang = (png_charp) "en";
    texts[2].lang_key = (png_charp) "Description";
    texts[2].text = (png_charp) "an international text";
    png_set_text(png, info, texts, 3);
    png_set_gAMA(png, info, 1.0 / 2.2);
    png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
    png_color_16 background = {0, 10, 20, 30, 0};
    png_set_bKGD(png, info, &background);
    png_color_8 significant = {5, 6, 5, 0, 0};
    png_set_sBIT(png, info, &significant);
    png_time stamp = {2000, 1, 1, 0, 0, 0};
    png_set_tIME(png, info, &stamp);
}

bool writeSeed(const std::string& fileName, const SeedKind& kind) {
    FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, seedWidth, seedHeight, kind.bitDepth, kind.colourType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[256];
        for (int i = 0; i < 256; i++)
            palette[i] = {(png_byte)(i * 7), (png_byte)(255 - i), (png_byte)(i * 3)};
        png_set_PLTE(png, info, palette, 1 << kind.bitDepth);
    }
    if (kind.transparency) addTransparency(png, info, kind);
    if (kind.ancillary) addAncillaryChunks(png, info);
    png_write_info(png, info);

    int channels = channelsOf(kind.colourType);
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < seedHeight; y++) rows.push_back(packRow(y, channels, kind.bitDepth));
    for (std::vector<png_byte>& row : rows) rowPointers.push_back(row.data());
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

std::string seedName(const SeedKind& kind) {
    const char* type = kind.colourType == PNG_COLOR_TYPE_GRAY         ? "grey"
                       : kind.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? "grey_alpha"
                       : kind.colourType == PNG_COLOR_TYPE_PALETTE    ? "palette"
                       : kind.colourType == PNG_COLOR_TYPE_RGB        ? "rgb"
                                                                      : "rgba";
    return std::string(type) + std::to_string(kind.bitDepth) + (kind.transparency ? "_trns" : "") +
           (kind.ancillary ? "_chunks" : "") + (kind.interlaced ? "_interlaced" : "") + ".png";
}

bool writeText(const std::string& fileName, const std::string& text) {
    FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

std::string toHex(const std::string& fileName) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) return hex;
    for (int byte; (byte = std::fgetc(file)) != EOF;) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    std::fclose(file);
    return hex;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds <png folder> <hex folder>\n");
        return 2;
    }
    std::string pngFolder = argv[1], hexFolder = argv[2];
    struct TypeDepths {
        int colourType;
        std::vector<int> depths;
        bool takesTransparency;
    };
    const TypeDepths types[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, true}, {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, false},
        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},  {PNG_COLOR_TYPE_RGB, {8, 16}, true},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}, false},
    };
    bool ok = true;
    int written = 0;
    for (const TypeDepths& type : types)
        for (int depth : type.depths)
            for (int transparency = 0; transparency <= (type.takesTransparency ? 1 : 0); transparency++)
                for (int interlaced = 0; interlaced <= 1; interlaced++) {
                    SeedKind kind = {type.colourType, depth, transparency == 1, interlaced == 1, false};
                    ok = writeSeed(pngFolder + "/" + seedName(kind), kind) && ok;
                    written++;
                }
    SeedKind chunky = {PNG_COLOR_TYPE_RGB, 8, false, false, true};
    ok = writeSeed(pngFolder + "/" + seedName(chunky), chunky) && ok;

    // Hexadecimal texts: a whole small PNG as the font sheet is stored, and the odd cases.
    const std::pair<const char*, std::string> texts[] = {
        {"png.hex", toHex(pngFolder + "/palette1.png")},
        {"signature.hex", "89504E470D0A1A0A"},
        {"digits.hex", "0123456789ABCDEF"},
        {"odd.hex", "ABC"},
        {"lower_case.hex", "89504e470d0a1a0a"},
        {"not_hex.hex", "G!z \n\xff"},
    };
    for (const auto& text : texts) ok = writeText(hexFolder + "/" + text.first, text.second) && ok;
    if (!ok) std::fprintf(stderr, "make_seeds: could not write every seed\n");
    std::printf("make_seeds: %d PNG and %zu hexadecimal seeds\n", written + 1,
                sizeof texts / sizeof texts[0]);
    return ok ? 0 : 1;
}
