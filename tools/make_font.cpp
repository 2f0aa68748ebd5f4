// tools/make_font.cpp — writes the glyph sheet for the build: make_font <source.cpp> [--previews <folder>].
//
// <source.cpp> defines the sheet as hexadecimal PNG text (render/font_sheet.h); the PNG itself goes
// beside it as FontSheet.png. With --previews, the enlarged sheet for people to judge goes to the folder.
// Built from the PNG writer's source, not the game library: the game library compiles this output.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/art_previews.h"
#include "tools/font_art.h"

namespace {

const int digitsPerPiece = 256;

bool writeHexSource(const std::string& path, const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (uint8_t b : bytes) hex += digits[b >> 4], hex += digits[b & 15];
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return false;
    std::fprintf(out,
                 "// Written by tools/make_font from tools/font_art.h at build time; not to be edited.\n");
    std::fprintf(out, "#include \"render/font_sheet.h\"\n\nconst char* const fontSheetPieces[] = {\n");
    int pieces = 0;
    for (size_t at = 0; at < hex.size(); at += digitsPerPiece, pieces++)
        std::fprintf(out, "    \"%s\",\n", hex.substr(at, digitsPerPiece).c_str());
    std::fprintf(out,
                 "};\nconst int32_t fontSheetPieceCount = %d;\nconst int32_t fontSheetByteCount = %zu;\n",
                 pieces, bytes.size());
    return std::fclose(out) == 0;
}

// The sheet at 4x over grey checks, with a one-pixel grid between the cells.
bool writeFontPreview(const std::string& folder, ImageBuffer& sheet) {
    const int factor = 4, pitch = fontCell * factor + 1;
    ImageBuffer* preview = createImage(16 * pitch + 1, 16 * pitch + 1);
    if (!preview) return false;
    fillRect(*preview, 0, 0, preview->width, preview->height, rgb(60, 90, 140));
    for (int code = 0; code < 256; code++) {
        int x = 1 + (code % 16) * pitch, y = 1 + (code / 16) * pitch;
        for (int py = 0; py < fontCell * factor; py++)
            for (int px = 0; px < fontCell * factor; px++)
                setPixel(*preview, x + px, y + py,
                         ((px / 8 + py / 8) & 1) ? rgb(150, 150, 150) : rgb(190, 190, 190));
        blendEnlarged(*preview, x, y, sheet, (code % 16) * fontCell, (code / 16) * fontCell, fontCell,
                      fontCell, factor, 0, 0, 0);
    }
    return writePreview(folder, "font_sheet_4x.png", preview);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--previews") == 0)) {
        std::fprintf(stderr, "usage: make_font <source.cpp> [--previews <folder>]\n");
        return 2;
    }
    std::string source = argv[1];
    std::string png = source.substr(0, source.find_last_of('/') + 1) + "FontSheet.png";
    ImageBuffer* sheet = makeFontSheet();
    bool ok = sheet && writePngFile(png.c_str(), *sheet);
    if (ok) {
        std::ifstream in(png, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        ok = !bytes.empty() && writeHexSource(source, bytes);
    }
    if (ok && argc == 4) ok = writeFontPreview(argv[3], *sheet);
    freeImage(sheet);
    if (!ok) std::fprintf(stderr, "make_font: could not write the glyph sheet to %s\n", source.c_str());
    return ok ? 0 : 1;
}
