// tools/art_previews.h — enlarged views of the generated art for people to judge: tiles repeated to
// show their seams, translucent tiles over what lies under them, and the overlay as the game lays it out.
#pragma once

#include <string>

#include "tools/face_art.h"
#include "tools/terrain_art.h"

// ---------------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------------

// Grey checks that make transparency visible.
inline void fillChecks(ImageBuffer& image, int check) {
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++)
            setPixel(image, x, y, ((x / check + y / check) & 1) ? rgb(150, 150, 150) : rgb(190, 190, 190));
}

// Blends the w x h region of source at (sx, sy) onto target at (tx, ty), each pixel enlarged to a
// factor x factor square; the region wraps around source's edges, so it can repeat a tile.
inline void blendEnlarged(ImageBuffer& target, int tx, int ty, ImageBuffer& source, int sx, int sy, int w,
                          int h, int factor, int wrapLeft, int wrapTop, int wrapSize) {
    for (int y = 0; y < h * factor; y++)
        for (int x = 0; x < w * factor; x++) {
            int u = sx + x / factor, v = sy + y / factor;
            if (wrapSize > 0)
                u = wrapLeft + wrapIndex(u - wrapLeft, wrapSize),
                v = wrapTop + wrapIndex(v - wrapTop, wrapSize);
            blendPixel(target, tx + x, ty + y, getPixel(source, u, v), 1);
        }
}

inline void blendTileRepeated(ImageBuffer& target, int tx, int ty, ImageBuffer& atlas, int tile, int repeat,
                              int factor) {
    int left = (tile % 16) * tileSize, top = (tile / 16) * tileSize;
    blendEnlarged(target, tx, ty, atlas, left, top, tileSize * repeat, tileSize * repeat, factor, left, top,
                  tileSize);
}

inline bool writePreview(const std::string& folder, const char* name, ImageBuffer* image) {
    bool ok = image && writePngFile((folder + "/" + name).c_str(), *image);
    freeImage(image);
    return ok;
}

// ---------------------------------------------------------------------------------------------------
// Previews
// ---------------------------------------------------------------------------------------------------

// Each used tile repeated 3 x 3 at 4x, the water block repeated 2 x 2 over earth at 4x, the first two
// atlas rows at 4x, and a top view of a shore.
inline bool writeTerrainPreviews(const std::string& folder, ImageBuffer& atlas) {
    const int tiles[] = {1, 2, 3, 5, 6, 7, 8, 9, 10};
    ImageBuffer* repeated = createImage(3 * 200 + 8, 3 * 200 + 8);
    fillChecks(*repeated, 8);
    for (int i = 0; i < 9; i++)
        blendTileRepeated(*repeated, 8 + (i % 3) * 200, 8 + (i / 3) * 200, atlas, tiles[i], 3, 4);
    bool ok = writePreview(folder, "terrain_tiles_4x.png", repeated);

    ImageBuffer* water = createImage(256, 256); // over the lake floor, as a lake shows it
    blendEnlarged(*water, 0, 0, atlas, tileSize, 0, 64, 64, 4, tileSize, 0, tileSize);
    blendEnlarged(*water, 0, 0, atlas, 3 * tileSize, 0, 64, 64, 4, 3 * tileSize, 0, 2 * tileSize);
    ok &= writePreview(folder, "terrain_water_block_4x.png", water);

    ImageBuffer* rows = createImage(atlasSize * 4, 2 * tileSize * 4);
    fillChecks(*rows, 8);
    blendEnlarged(*rows, 0, 0, atlas, 0, 0, atlasSize, 2 * tileSize, 4, 0, 0, 0);
    ok &= writePreview(folder, "terrain_atlas_rows_4x.png", rows);

    // A shore seen from above, 2x: what lies under a translucent or holed tile shows through it.
    const char* map[] = {"9999111122222222", "9991112222226622", "9911222333222662", "9112223333322222",
                         "1122233333332888", "1222233333322888", "2222223333222288", "2266222222222228"};
    ImageBuffer* shore = createImage(16 * tileSize * 2, 8 * tileSize * 2);
    for (int row = 0; row < 8; row++)
        for (int column = 0; column < 16; column++) {
            int code = map[row][column] - '0';
            int under = code == 3 ? 1 : code == 6 ? 2 : code == 8 ? 2 : -1; // lake floor, ground below leaves
            int x = column * tileSize * 2, y = row * tileSize * 2;
            if (under >= 0) blendTileRepeated(*shore, x, y, atlas, under, 1, 2);
            blendTileRepeated(*shore, x, y, atlas, code == 6 ? 6 : code, 1, 2);
        }
    ok &= writePreview(folder, "terrain_shore_2x.png", shore);
    return ok;
}

// The portrait at 8x, the button background and icons at 4x, and the overlay corner as laid out in the
// game (portraits top-right, buttons bottom-right with icon 244 leftmost) at 2x.
inline bool writeFacePreviews(const std::string& folder, ImageBuffer& face) {
    ImageBuffer* portrait = createImage(48 * 8, 48 * 8);
    fillChecks(*portrait, 16);
    blendEnlarged(*portrait, 0, 0, face, 0, 0, 48, 48, 8, 0, 0, 0);
    bool ok = writePreview(folder, "face_portrait_8x.png", portrait);

    const int buttonTiles[] = {240, 244, 245, 246, 247, 248};
    ImageBuffer* buttons = createImage(6 * 136 + 8, 32 * 4 + 16);
    fillChecks(*buttons, 8);
    for (int i = 0; i < 6; i++) {
        int tile = buttonTiles[i];
        blendEnlarged(*buttons, 8 + i * 136, 8, face, (tile % 16) * 32, (tile / 16) * 32, 32, 32, 4, 0, 0, 0);
    }
    ok &= writePreview(folder, "face_buttons_4x.png", buttons);

    // The overlay corner of a 320 x 120 window over grass, drawn as drawHudOverlay does, enlarged 2x.
    const int w = 320, h = 120;
    ImageBuffer* corner = createImage(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) setPixel(*corner, x, y, shade(grassAt(x % 16, y % 16), 0.8f));
    for (int k = 0; k < 2; k++) blendEnlarged(*corner, w - 48 - 48 * k, 0, face, 0, 0, 48, 48, 1, 0, 0, 0);
    for (int k = 0; k < 2; k++) { // full health bars under the portraits, as the game draws them
        fillRect(*corner, w - 48 * k - 48, 44, 44, 8, rgb(0, 192, 0));
        fillRect(*corner, w - 48 * k - 48, 44, 45, 1, rgb(255, 255, 255));
        fillRect(*corner, w - 48 * k - 49, 52, 46, 1, rgb(255, 255, 255));
        fillRect(*corner, w - 48 * k - 48, 44, 1, 9, rgb(255, 255, 255));
        fillRect(*corner, w - 48 * k - 4, 44, 1, 9, rgb(255, 255, 255));
    }
    for (int k = 1; k <= 5; k++) {
        int x = w - 32 * k, icon = 249 - k;
        blendEnlarged(*corner, x, h - 32, face, 0, 480, 32, 32, 1, 0, 0, 0);
        blendEnlarged(*corner, x, h - 32, face, (icon % 16) * 32, 480, 32, 32, 1, 0, 0, 0);
    }
    ImageBuffer* corner2x = createImage(w * 2, h * 2);
    blendEnlarged(*corner2x, 0, 0, *corner, 0, 0, w, h, 2, 0, 0, 0);
    freeImage(corner);
    ok &= writePreview(folder, "face_overlay_2x.png", corner2x);
    return ok;
}
