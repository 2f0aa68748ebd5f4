// The glyph sheet: what the executable carries is the generator's picture, in the pixel style and
// layout the text drawing relies on.
#include "render/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "render/font_sheet.h"
#include "render/png_image.h"
#include "render/text.h"
#include "tools/font_art.h"

namespace {

struct Pixel {
    uint8_t r, g, b, a;
};

// Pixel (x, y) of the cell of code, from the cell's top-left.
Pixel cellPixel(ImageBuffer& sheet, int code, int x, int y) {
    const uint8_t* p = pixelAt(sheet, (code % 16) * fontCell + x, (code / 16) * fontCell + y);
    return Pixel{p[0], p[1], p[2], p[3]};
}

bool isStroke(const Pixel& p) { return p.r == 255 && p.a == 255; }

bool reachesEdges(int code) {
    return code == 0 || (code >= 176 && code <= 223) || code == 244 || code == 245 || code == 255;
}

class FontSheet : public testing::Test {
  protected:
    ImageBuffer* sheet = nullptr;
    void SetUp() override {
        sheet = makeFontSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->width, 192);
        ASSERT_EQ(sheet->height, 192);
    }
    void TearDown() override { freeImage(sheet); }
};

} // namespace

TEST_F(FontSheet, EmbeddedTextDecodesToTheGeneratorsPicture) {
    std::string text = fontSheetText();
    ASSERT_EQ(text.size(), 2 * (size_t)fontSheetByteCount);
    EXPECT_EQ(text.substr(0, 16), "89504E470D0A1A0A");
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << "upper-case digits only";
    std::vector<uint8_t> bytes = decodeHex(text);
    PngSize size = readPngSizeFromMemory(bytes.data());
    EXPECT_EQ(size.width, 192);
    EXPECT_EQ(size.height, 192);
    ImageBuffer* embedded = loadPngFromMemory(bytes.data(), bytes.size());
    ASSERT_NE(embedded, nullptr);
    ASSERT_EQ(embedded->width, 192);
    ASSERT_EQ(embedded->height, 192);
    EXPECT_EQ(std::memcmp(embedded->pixels, sheet->pixels, 192 * 192 * 4), 0)
        << "the build embedded another picture than tools/font_art.h draws";
    freeImage(embedded);
}

TEST_F(FontSheet, HoldsOnlyStrokesBackingAndTransparency) {
    std::set<uint32_t> values;
    for (int i = 0; i < 192 * 192; ++i) {
        uint32_t v;
        std::memcpy(&v, sheet->pixels + 4 * i, 4);
        values.insert(v);
    }
    const uint8_t allowed[3][4] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 255}};
    std::set<uint32_t> expected;
    for (const auto& a : allowed) {
        uint32_t v;
        std::memcpy(&v, a, 4);
        expected.insert(v);
    }
    EXPECT_EQ(values, expected);
}

// The text drawing samples pixels 1..10 of a cell, so every glyph but the pieces that must join their
// neighbours stays inside them; every stroke is backed by black on all eight sides within the cell.
TEST_F(FontSheet, GlyphsStayInsideTheSampledPixelsWithBackedStrokes) {
    for (int code = 0; code < 256; ++code) {
        int strokes = 0, unbacked = 0, outside = 0;
        for (int y = 0; y < fontCell; ++y)
            for (int x = 0; x < fontCell; ++x) {
                Pixel p = cellPixel(*sheet, code, x, y);
                if (p.a != 0 && (x == 0 || y == 0 || x == 11 || y == 11)) outside++;
                if (!isStroke(p)) continue;
                strokes++;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < fontCell && ny < fontCell &&
                            cellPixel(*sheet, code, nx, ny).a == 0)
                            unbacked++;
                    }
            }
        EXPECT_EQ(unbacked, 0) << "code " << code;
        if (!reachesEdges(code)) {
            EXPECT_EQ(outside, 0) << "code " << code;
        }
        if (code != 0 && code != 32 && code != 255) {
            EXPECT_GT(strokes, 0) << "code " << code << " has no glyph";
        }
    }
    for (int y = 0; y < fontCell; ++y)
        for (int x = 0; x < fontCell; ++x) {
            EXPECT_EQ(cellPixel(*sheet, 32, x, y).a, 0) << "the space is empty";
            EXPECT_EQ(cellPixel(*sheet, 255, x, y).a, 255) << "code 255 is a black cell";
            EXPECT_EQ(cellPixel(*sheet, 0, x, y).a, x < 10 && y < 10 ? 255 : 0) << "code 0: a 10 x 10 square";
        }
}

// Closed counters are filled: no transparent pixel is cut off from the cell's edge, so the holes of
// O, B or 8 are black and the scene does not show through them.
TEST_F(FontSheet, CountersOfClosedLettersAreBlack) {
    for (int code = 0; code < 256; ++code) {
        bool reached[fontCell][fontCell] = {};
        std::vector<std::pair<int, int>> stack;
        for (int i = 0; i < fontCell; ++i) stack.insert(stack.end(), {{i, 0}, {i, 11}, {0, i}, {11, i}});
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            if (x < 0 || y < 0 || x >= fontCell || y >= fontCell || reached[y][x]) continue;
            if (cellPixel(*sheet, code, x, y).a != 0) continue;
            reached[y][x] = true;
            stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        int enclosed = 0;
        for (int y = 0; y < fontCell; ++y)
            for (int x = 0; x < fontCell; ++x)
                enclosed += cellPixel(*sheet, code, x, y).a == 0 && !reached[y][x];
        EXPECT_EQ(enclosed, 0) << "code " << code;
    }
    for (int code : {'O', '0', '8'}) {
        Pixel centre = cellPixel(*sheet, code, 5, 4);
        EXPECT_TRUE(centre.a == 255 && centre.r == 0) << "code " << code;
    }
}

// Box-drawing pieces that meet across a cell edge light the same pixels on both sides of it.
TEST_F(FontSheet, BoxDrawingPiecesJoinTheirNeighbours) {
    // Each pair: the piece on the left (or above) and the piece on the right (or below).
    struct Join {
        int first, second;
        bool across; // side by side; otherwise one above the other
    } joins[] = {{196, 196, true},  {196, 197, true},  {218, 191, true},  {205, 206, true},
                 {201, 187, true},  {213, 184, true},  {199, 182, true},  {179, 179, false},
                 {179, 197, false}, {186, 206, false}, {201, 200, false}, {218, 192, false},
                 {210, 208, false}, {219, 219, true},  {244, 245, false}};
    for (const Join& j : joins) {
        int lit = 0;
        for (int i = 0; i < fontCell; ++i) {
            Pixel a = j.across ? cellPixel(*sheet, j.first, 11, i) : cellPixel(*sheet, j.first, i, 11);
            Pixel b = j.across ? cellPixel(*sheet, j.second, 0, i) : cellPixel(*sheet, j.second, i, 0);
            EXPECT_EQ(isStroke(a), isStroke(b)) << j.first << " and " << j.second << " at " << i;
            lit += isStroke(a);
        }
        EXPECT_GT(lit, 0) << j.first << " does not reach the edge it shares with " << j.second;
    }
}
