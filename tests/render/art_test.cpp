// The generated art: the same bytes on every run, and the tile layout and alpha rules that the world
// drawing and the overlay rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/grid.h"
#include "tools/face_art.h"
#include "tools/icon_art.h"
#include "tools/terrain_art.h"

namespace {

struct TileStats {
    int transparent = 0, opaque = 0;
    int minAlpha = 255, maxAlpha = 0;
    double sum[3] = {0, 0, 0}; // colour sums over the pixels that are not transparent
};

TileStats statsOf(ImageBuffer& image, int left, int top, int size) {
    TileStats stats;
    for (int y = top; y < top + size; y++)
        for (int x = left; x < left + size; x++) {
            Colour c = getPixel(image, x, y);
            stats.minAlpha = std::min(stats.minAlpha, (int)c.a);
            stats.maxAlpha = std::max(stats.maxAlpha, (int)c.a);
            if (c.a == 0) stats.transparent++;
            if (c.a == 255) stats.opaque++;
            if (c.a > 0) stats.sum[0] += c.r, stats.sum[1] += c.g, stats.sum[2] += c.b;
        }
    return stats;
}

double pixelDistance(ImageBuffer& image, int x0, int y0, int x1, int y1) {
    Colour p = getPixel(image, x0, y0), q = getPixel(image, x1, y1);
    return std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) + std::fabs(p.a - q.a);
}

// How abruptly a tile, repeated, changes where it meets itself: the total change across the wrap (last
// column to first, last row to first) over the largest total change between two neighbouring columns or
// rows inside it. A noise that does not repeat at the tile's width gives 3 to 8; the tiles give below 1.
double seamRatio(ImageBuffer& atlas, int tile) {
    int left = (tile % 16) * tileSize, top = (tile / 16) * tileSize, n = tileSize;
    double inside = 0, seam = 0;
    for (int c = 0; c < n; c++) {
        double across = 0, down = 0;
        for (int i = 0; i < n; i++) {
            across += pixelDistance(atlas, left + c, top + i, left + (c + 1) % n, top + i);
            down += pixelDistance(atlas, left + i, top + c, left + i, top + (c + 1) % n);
        }
        if (c == n - 1)
            seam = std::max(across, down);
        else
            inside = std::max(inside, std::max(across, down));
    }
    return seam / (inside + 1e-9);
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(Art, TwoRunsWriteIdenticalFiles) {
    std::vector<uint8_t> runs[2][2];
    for (int run = 0; run < 2; run++) {
        ImageBuffer* images[2] = {makeTerrainAtlas(), makeFaceSheet()};
        for (int i = 0; i < 2; i++) {
            ASSERT_NE(images[i], nullptr);
            std::string path =
                testing::TempDir() + "art_test_" + std::to_string(run) + "_" + std::to_string(i) + ".png";
            ASSERT_TRUE(writePngFile(path.c_str(), *images[i]));
            runs[run][i] = fileBytes(path);
            std::remove(path.c_str());
            freeImage(images[i]);
        }
    }
    EXPECT_FALSE(runs[0][0].empty());
    EXPECT_EQ(runs[0][0], runs[1][0]) << "Terrain.png";
    EXPECT_EQ(runs[0][1], runs[1][1]) << "Face.png";
}

// assets/ keeps the art as it was looked at and approved; a change to the generator must update it on
// purpose. Compared as pixels, so that another libpng's compression cannot fail it.
TEST(Art, GeneratorStillMakesTheApprovedArt) {
    struct Sheet { const char* name; ImageBuffer* generated; } sheets[] = {
        {"Terrain.png", makeTerrainAtlas()}, {"Face.png", makeFaceSheet()}};
    for (Sheet& sheet : sheets) {
        std::string path = std::string(SOURCE_DIR) + "/assets/" + sheet.name;
        ImageBuffer* approved = loadPngFromFile(path.c_str());
        ASSERT_NE(approved, nullptr) << path;
        ASSERT_NE(sheet.generated, nullptr);
        EXPECT_EQ(approved->width, sheet.generated->width) << sheet.name;
        EXPECT_EQ(approved->height, sheet.generated->height) << sheet.name;
        size_t bytes = (size_t)approved->width * approved->height * 4;
        EXPECT_TRUE(approved->width == sheet.generated->width && approved->height == sheet.generated->height &&
                    std::memcmp(approved->pixels, sheet.generated->pixels, bytes) == 0)
            << sheet.name << " differs from the approved copy in assets/";
        freeImage(approved);
        freeImage(sheet.generated);
    }
}

TEST(Art, TerrainTilesFollowTheBlockCodesAndTheirDrawingRules) {
    ImageBuffer* atlas = makeTerrainAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->width, 256);
    EXPECT_EQ(atlas->height, 256);
    auto tileStats = [&](int tile) {
        return statsOf(*atlas, (tile % 16) * tileSize, (tile / 16) * tileSize, tileSize);
    };
    const int pixels = tileSize * tileSize;

    // Solid blocks are opaque and, on average, near the colour the minimap shows for them.
    for (int code : {1, 2, 5, 9}) { // earth, grass, trunk, stone
        TileStats s = tileStats(code);
        EXPECT_EQ(s.opaque, pixels) << "code " << code;
        const uint8_t* listed = (const uint8_t*)&blockColour[code];
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(s.sum[c] / pixels, listed[c], 24) << "code " << code << " channel " << c;
    }
    TileStats border = tileStats(Border);
    EXPECT_EQ(border.opaque, pixels);
    EXPECT_EQ(border.sum[0] + border.sum[1] + border.sum[2], 0) << "the unseen world is black";

    // Leaves are drawn with the alpha test and no blending: holes of alpha 0, the rest opaque.
    TileStats leaves = tileStats(Leaves);
    EXPECT_EQ(leaves.transparent + leaves.opaque, pixels) << "only alpha 0 or 255";
    EXPECT_GT(leaves.transparent, pixels / 10);
    EXPECT_LT(leaves.transparent, pixels / 2);

    // Fog is one even shade laid on the ground: every texel alike, translucent enough that the ground
    // under it keeps its colours, and dark, so that fogged ground reads as dimmed.
    TileStats fog = tileStats(Fog);
    EXPECT_EQ(fog.minAlpha, fog.maxAlpha) << "an even shade";
    EXPECT_GE(fog.minAlpha, 64);
    EXPECT_LE(fog.maxAlpha, 160);
    for (int c = 0; c < 3; c++) EXPECT_LT(fog.sum[c] / pixels, 60) << "fog channel " << c;

    // The water window slides anywhere over tiles 3, 4, 19 and 20 while every lake face shows the same
    // window, so the four must be one repeating pattern, translucent throughout.
    for (int tile : {3, 4, 19, 20}) {
        TileStats s = tileStats(tile);
        EXPECT_GE(s.minAlpha, 160) << "tile " << tile;
        EXPECT_LE(s.maxAlpha, 200) << "tile " << tile;
        for (int y = 0; y < tileSize; y++)
            for (int x = 0; x < tileSize; x++)
                ASSERT_EQ(pixelDistance(*atlas, 3 * tileSize + x, y, (tile % 16) * tileSize + x,
                                        (tile / 16) * tileSize + y),
                          0)
                    << "tile " << tile << " differs from tile 3 at (" << x << ", " << y << ")";
    }

    for (int tile : {Earth, Grass, Water, Trunk, Leaves, Fog, Stone})
        EXPECT_LT(seamRatio(*atlas, tile), 1.5) << "tile " << tile << " shows a seam where it repeats";

    for (int tile = 11; tile < 256; tile++)
        if (tile != 19 && tile != 20) {
            ASSERT_EQ(tileStats(tile).maxAlpha, 0) << "unused tile " << tile;
        }
    EXPECT_EQ(tileStats(Air).maxAlpha, 0);
    freeImage(atlas);
}

TEST(Art, FaceSheetHoldsAnOpaquePortraitAndButtonsWhereTheOverlayLooks) {
    ImageBuffer* sheet = makeFaceSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->width, 512);
    EXPECT_EQ(sheet->height, 512);

    TileStats portrait = statsOf(*sheet, 0, 0, portraitSize);
    EXPECT_EQ(portrait.opaque, portraitSize * portraitSize)
        << "the overlay draws with the alpha test, unblended";
    int blue = 0;
    for (int y = 0; y < portraitSize; y++)
        for (int x = 0; x < portraitSize; x++) {
            Colour c = getPixel(*sheet, x, y);
            if (std::fabs(c.r - 32) + std::fabs(c.g - 64) + std::fabs(c.b - 255) < 60) blue++;
        }
    EXPECT_GT(blue, 40) << "the unit wears its own blue";

    // Tiles 240 and 244..248 of the 32-pixel grid, 240 at the bottom-left: opaque, every icon its own.
    std::vector<int> tiles = {240, 244, 245, 246, 247, 248};
    for (int tile : tiles) {
        TileStats s = statsOf(*sheet, (tile % 16) * buttonSize, (tile / 16) * buttonSize, buttonSize);
        EXPECT_EQ(s.opaque, buttonSize * buttonSize) << "tile " << tile;
    }
    for (size_t i = 0; i < tiles.size(); i++)
        for (size_t j = i + 1; j < tiles.size(); j++) {
            double difference = 0;
            for (int y = 0; y < buttonSize; y++)
                for (int x = 0; x < buttonSize; x++)
                    difference += pixelDistance(*sheet, (tiles[i] % 16) * 32 + x, 480 + y,
                                                (tiles[j] % 16) * 32 + x, 480 + y);
            EXPECT_GT(difference / (buttonSize * buttonSize), 20)
                << "tiles " << tiles[i] << " and " << tiles[j];
        }

    // Nothing else: the rest of the sheet is transparent.
    int stray = 0;
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++) {
            bool portraitPixel = x < portraitSize && y < portraitSize;
            bool buttonPixel = y >= 480 && (x < 32 || (x >= 128 && x < 288));
            if (!portraitPixel && !buttonPixel && getPixel(*sheet, x, y).a != 0) stray++;
        }
    EXPECT_EQ(stray, 0);
    freeImage(sheet);
}

// The icon at every installed size: the block fills the middle, the corners stay clear, and the grass
// top is lighter and greener than the sides below it.
TEST(Art, TheIconIsAGrassBlockOnAClearGroundAtEverySize) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        ImageBuffer* icon = makeIcon(size);
        ASSERT_NE(icon, nullptr) << size;
        EXPECT_EQ(icon->width, size);
        EXPECT_EQ(icon->height, size);
        for (int corner = 0; corner < 4; corner++)
            EXPECT_EQ(getPixel(*icon, corner % 2 ? size - 1 : 0, corner / 2 ? size - 1 : 0).a, 0) << size;
        const Colour top = getPixel(*icon, size / 2, size / 4);
        const Colour left = getPixel(*icon, size / 4, size * 5 / 8);
        const Colour right = getPixel(*icon, size * 3 / 4, size * 5 / 8);
        for (const Colour& c : {top, left, right}) EXPECT_EQ(c.a, 255) << size;
        EXPECT_GT(top.g, top.r + 30) << size << ": the top is grass";
        EXPECT_GT(top.g, left.g) << size;
        EXPECT_GT(left.r + left.g + left.b, right.r + right.g + right.b) << size << ": the right side is the darker";
        freeImage(icon);
    }
    EXPECT_EQ(makeIcon(0), nullptr);
    EXPECT_EQ(makeIcon(100000), nullptr);
}
