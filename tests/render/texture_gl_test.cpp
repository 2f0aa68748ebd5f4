// Textures in a real context: uploads and their parameters, tiles drawn in the pixel projection and read
// back, and the textures that initVideo makes and replaces.
#include "render/texture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "app/video.h"
#include "tests/app/game_fixture.h"
#include "render/png_image.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/private_folders.h"

namespace {

// One size serves the projection, the read-backs and the pixel scans, so a screen position and the
// frame index (y * 800 + x) * 4 name the same pixel. The resize test leaves another size behind
// and must reopen the test window at this one.
const int windowWidth = 800;
const int windowHeight = 600;

// Texel (s, t) of a 512 x 512 texture gets a colour that names it: red and green the low bytes of s and
// t, blue their high bits over a set top bit, so that no texel reads back as the black background.
std::vector<uint8_t> coordinateTexels(int size) {
    std::vector<uint8_t> texels((size_t)size * size * 4);
    for (int t = 0; t < size; t++)
        for (int s = 0; s < size; s++) {
            uint8_t* p = &texels[((size_t)t * size + s) * 4];
            // For s = 300, t = 464 this gives red 44, green 208 and blue 0x80 | 1 << 4 | 1 = 0x91.
            // The low bytes repeat after 256 texels, so without the high bits in blue a tile
            // sampled 256 texels away would pass. wrongPixels repeats this formula; the two must
            // change together.
            p[0] = (uint8_t)s, p[1] = (uint8_t)t, p[2] = (uint8_t)(0x80 | (s >> 8) << 4 | (t >> 8)),
            p[3] = 255;
        }
    return texels;
}

// Puts GL in a state where a texel reaches the frame unchanged, then clears to black. Call it
// before each draw whose frame is checked: it also wipes the tile drawn by the previous case. It
// needs a current context.
void usePixelProjection() {
    loadPixelProjection(windowWidth, windowHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    // Replace shows the texel alone. Under modulate, a current colour left by an earlier draw
    // would tint it and the exact comparison would fail.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// A square of zero width or height contains no pixel, so wrongPixels then expects the whole frame
// to be black.
struct ScreenSquare {
    int x, y, width, height; // window pixels, origin bottom-left
};

// Counts pixels of the read-back frame whose colour is not what the square should show: inside, texel
// (s0 + dx / scale, t0 + dy / scale); outside, black. Reports the first wrong one.
int wrongPixels(const std::vector<uint8_t>& frame, ScreenSquare square, int s0, int t0, int scale,
                std::string& first) {
    int wrong = 0;
    for (int y = 0; y < windowHeight; y++)
        for (int x = 0; x < windowWidth; x++) {
            const uint8_t* p = &frame[((size_t)y * windowWidth + x) * 4];
            int dx = x - square.x, dy = y - square.y;
            // The right and top edges are exclusive: a 48-wide square at x = 752 covers 752 to
            // 799, and a tile that spills one pixel further is counted as wrong.
            bool inside = dx >= 0 && dy >= 0 && dx < square.width && dy < square.height;
            // Whole-number division repeats each texel over a scale x scale block, as nearest
            // filtering does. With tile 17 doubled at (400, 200), pixel (403, 201) has dx = 3, dy
            // = 1 and expects texel (32 + 1, 448 + 0).
            int s = s0 + (inside ? dx / scale : 0), t = t0 + (inside ? dy / scale : 0);
            uint8_t want[3] = {0, 0, 0};
            if (inside)
                want[0] = (uint8_t)s, want[1] = (uint8_t)t,
                want[2] = (uint8_t)(0x80 | (s >> 8) << 4 | (t >> 8));
            // Alpha is left out of the comparison, so only the visible colour decides.
            if (p[0] == want[0] && p[1] == want[1] && p[2] == want[2]) continue;
            // Only the first mismatch is put into words, scanning from the bottom row up, but all
            // are counted. The text stays untouched when nothing is wrong.
            if (wrong++ == 0) {
                char text[160];
                std::snprintf(text, sizeof text, "pixel (%d, %d) is (%d, %d, %d), expected (%d, %d, %d)", x,
                              y, p[0], p[1], p[2], want[0], want[1], want[2]);
                first = text;
            }
        }
    return wrong;
}

// Only builds the path; nothing is created. The names are fixed, so a test that writes such a file
// removes it at its end.
std::string temporaryFile(const char* name) { return privateFoldersRoot() + "/tmp/texture_gl_test_" + name; }

} // namespace

// ---------------------------------------------------------------------------------------------------
// drawTextureTile
// ---------------------------------------------------------------------------------------------------

TEST(DrawTextureTile, SamplesTheTileOfItsIndexOntoItsScreenSquare) {
    std::vector<uint8_t> texels = coordinateTexels(512);
    GLuint texture = textureFromPixels(texels.data(), 512, 512);
    ASSERT_NE(texture, 0u);
    // Tiles count from the top-left while t counts from the bottom, so t0 = 512 - (row + 1) *
    // tileHeight. Tile 19 of 48: 512 / 48 = 10 per row, row 1, column 9, hence s0 = 9 * 48 = 432
    // and t0 = 512 - 96 = 416.
    struct Case {
        const char* what;
        int tile, tileWidth, tileHeight;
        float x, y, scale;
        int s0, t0; // the tile's lower-left texel
    } cases[] = {
        {"portrait tile 0 of 48 at the top-right corner", 0, 48, 48, 752, 552, 1, 0, 464},
        {"button background 240 of 32: bottom-left of the image", 240, 32, 32, 0, 0, 1, 0, 0},
        {"icon 248: ninth of the last row", 248, 32, 32, 300, 40, 1, 256, 0},
        {"tile 17 of 32 doubled: second column, second row", 17, 32, 32, 400, 200, 2, 32, 448},
        {"tile 19 of 48: 10 to a row (512 div 48), so column 9 of row 1", 19, 48, 48, 100, 300, 1, 432, 416},
    };
    for (const Case& c : cases) {
        usePixelProjection();
        // drawTextureTile is given no texture name; it works with whichever texture is bound.
        glBindTexture(GL_TEXTURE_2D, texture);
        drawTextureTile(c.tile, c.tileWidth, c.tileHeight, Vector3(c.x, c.y, 0), c.scale);
        std::vector<uint8_t> frame = readPixels(windowWidth, windowHeight);
        // The positions and scales in the table are whole numbers, so these casts lose nothing. A
        // fractional scale would need another way to work out the expected texels.
        ScreenSquare square = {(int)c.x, (int)c.y, (int)(c.tileWidth * c.scale),
                               (int)(c.tileHeight * c.scale)};
        std::string first;
        int wrong = wrongPixels(frame, square, c.s0, c.t0, (int)c.scale, first);
        EXPECT_EQ(wrong, 0) << c.what << ": " << first;
        if (wrong) saveTestImage("draw_texture_tile", frame, windowWidth, windowHeight);
    }
    glDeleteTextures(1, &texture);
}

TEST(DrawTextureTile, DrawsNothingWithoutAWholeTile) {
    std::vector<uint8_t> texels = coordinateTexels(32);
    GLuint small = textureFromPixels(texels.data(), 32, 32);
    struct Case {
        const char* what;
        GLuint texture;
        int tile, tileWidth, tileHeight;
    } cases[] = {
        {"texture 0", 0, 0, 48, 48},
        {"tile wider than the texture", small, 0, 48, 16},
        {"zero tile width", small, 0, 0, 16},
        {"zero tile height", small, 0, 16, 0},
        {"negative tile index", small, -1, 16, 16},
    };
    // Each case breaks one precondition. A 48-wide tile in a 32-wide texture gives 32 / 48 = 0
    // tiles per row, so neither that count nor a zero tile size may be used as a divisor.
    for (const Case& c : cases) {
        usePixelProjection();
        glBindTexture(GL_TEXTURE_2D, c.texture);
        // The spot is well inside the window, so that anything drawn by mistake would show in the
        // frame.
        drawTextureTile(c.tile, c.tileWidth, c.tileHeight, Vector3(100, 100, 0), 1);
        std::vector<uint8_t> frame = readPixels(windowWidth, windowHeight);
        std::string first;
        EXPECT_EQ(wrongPixels(frame, ScreenSquare{0, 0, 0, 0}, 0, 0, 1, first), 0) << c.what << ": " << first;
    }
    // Drawing nothing must also be quiet: a refused tile may not leave a GL error for a later
    // check to find.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    glDeleteTextures(1, &small);
}

// ---------------------------------------------------------------------------------------------------
// Texture creation
// ---------------------------------------------------------------------------------------------------

TEST(TextureFromFile, UploadsTheDecodedImageWithClampAndNearest) {
    ImageBuffer* image = createImage(4, 2);
    ASSERT_NE(image, nullptr);
    // The factor 41 is odd, so the 32 bytes are all different modulo 256. Swapped channels, rows
    // or columns therefore cannot go unnoticed, and neither can alpha forced to 255.
    for (int i = 0; i < 4 * 2 * 4; i++) image->pixels[i] = (uint8_t)(i * 41 + 9); // alpha varies too
    std::string path = temporaryFile("upload.png");
    ASSERT_TRUE(writePngFile(path.c_str(), *image));

    GLuint texture = textureFromFile(path.c_str());
    ASSERT_NE(texture, 0u);
    GLint bound = 0, width = 0, height = 0, wrapS = 0, wrapT = 0, minFilter = 0, magFilter = 0;
    // The size, wrap and filter queries below read whatever texture is bound, so they describe the
    // new one only if this name matches.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(bound, (GLint)texture) << "the new texture stays bound";
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(wrapS, GL_CLAMP);
    EXPECT_EQ(wrapT, GL_CLAMP);
    // GL's default minification filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and not sampled. Nearest also keeps neighbouring tiles from bleeding into each
    // other.
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(magFilter, GL_NEAREST);

    std::vector<uint8_t> texels(4 * 2 * 4);
    // Rows are packed without padding, so GL writes exactly the 4 * 2 * 4 = 32 bytes that the
    // vector holds.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_TRUE(std::equal(texels.begin(), texels.end(), image->pixels)) << "bottom row first, alpha kept";
    glDeleteTextures(1, &texture);
    freeImage(image);
    std::remove(path.c_str());
}

TEST(TextureFromFile, FailuresGiveZeroAndLeaveTheBindingAlone) {
    std::string notPng = temporaryFile("not-a-png.png");
    FILE* file = std::fopen(notPng.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("this is no image, but it is long enough to be mistaken for one by a careless reader.", file);
    std::fclose(file);

    std::vector<uint8_t> texels = coordinateTexels(32);
    // This texture stays bound after its upload and serves as the witness: a failed load that
    // touched the binding would replace it.
    GLuint marker = textureFromPixels(texels.data(), 32, 32);
    for (const std::string& path : {temporaryFile("missing.png"), notPng}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(textureFromFile(path.c_str()), 0u) << path;
        const std::string said = testing::internal::GetCapturedStderr();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The reason after the colon is left open.
        EXPECT_EQ(said.rfind("namehere: cannot load the image \"" + path + "\": ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, (GLint)marker) << path << ": no name was generated or bound";
    }
    EXPECT_EQ(textureFromPixels(nullptr, 256, 256), 0u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    glDeleteTextures(1, &marker);
    std::remove(notPng.c_str());
}

// ---------------------------------------------------------------------------------------------------
// initVideo's textures
// ---------------------------------------------------------------------------------------------------

// Old names that still name a texture after a later initVideo are leaked texture memory. Whether the
// context survives a mode change or not, none may remain.
class InitVideoTextures : public GameTest {};

TEST_F(InitVideoTextures, ResizingTwoHundredTimesKeepsOnlyTheCurrentTextures) {
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(artDirectory()), 0) << "the art files are looked up in the working directory";

    std::vector<GLuint> seen;
    int stale = 0;
    GLuint highest = 0;
    for (int i = 0; i < 200; i++) {
        // The width changes on every call, and the pairs repeat only after 7 * 5 = 35 calls. Sizes
        // run from 640 x 480 to 736 x 544.
        settings.screenWidth = 640 + (i % 7) * 16;
        settings.screenHeight = 480 + (i % 5) * 16;
        initVideo(game);
        ASSERT_NE(textures.terrainTexture, 0u) << "call " << i;
        ASSERT_NE(textures.faceTexture, 0u) << "call " << i;
        EXPECT_EQ(textures.minimapTexture, 0u) << "no minimap image exists before a game";
        // GL may hand out a deleted name again, so a name in current use is not stale even if it
        // was seen before. One leaked texture is counted again on each later call, so the total is
        // sightings, not textures.
        for (GLuint name : seen)
            if (name != textures.terrainTexture && name != textures.faceTexture && glIsTexture(name)) stale++;
        seen.push_back(textures.terrainTexture);
        seen.push_back(textures.faceTexture);
        highest = std::max({highest, (GLuint)textures.terrainTexture, (GLuint)textures.faceTexture});
    }
    EXPECT_EQ(stale, 0) << "superseded textures still alive; highest name " << highest;
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, textures.terrainTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    // The bare file name works because the working directory is still the art folder; it must not
    // be restored before this.
    EXPECT_EQ(width, readPngSize("Terrain.png").width);

    // After forgetting, the names are 0 but GL was not asked to delete anything.
    GLuint terrain = textures.terrainTexture, face = textures.faceTexture;
    forgetVideoTextures(textures);
    EXPECT_EQ(textures.terrainTexture | textures.faceTexture | textures.minimapTexture | textures.fontTexture, 0u);
    EXPECT_TRUE(glIsTexture(terrain) && glIsTexture(face));
    // Forgetting dropped the stored names, so these copies are the only way left to free the two
    // textures.
    glDeleteTextures(1, &terrain);
    glDeleteTextures(1, &face);

    // The last call, i = 199, asked for 688 x 544; other tests draw and read at the shared size.
    EXPECT_TRUE(openTestWindow(windowWidth, windowHeight));
    ASSERT_EQ(chdir(previous), 0);
}

// The generated Face.png drawn the way the overlay draws it (alpha test on, no blending): the portrait
// and every button square are covered completely, nothing shows through from behind.
TEST(FaceArt, CoversItsOverlaySquaresUnderTheAlphaTest) {
    std::string path = std::string(artDirectory()) + "/Face.png";
    GLuint face = textureFromFile(path.c_str());
    ASSERT_NE(face, 0u);
    usePixelProjection();
    glAlphaFunc(GL_GREATER, 0);
    glEnable(GL_ALPHA_TEST);
    // This must follow usePixelProjection, which sets replace. With white as the current colour,
    // modulate still yields the texel's own colour and alpha.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4ub(255, 255, 255, 255);
    glClearColor(1, 0, 1, 1); // magenta: never a colour of the art
    glClear(GL_COLOR_BUFFER_BIT);
    drawTextureTile(0, 48, 48, Vector3(windowWidth - 48, windowHeight - 48, 0), 1);
    for (int k = 1; k <= 5; k++) {
        // With the depth test off, order decides: the background goes first and the icon over it.
        // For k = 1 to 5 the icons are tiles 248 down to 244, at x = 768 down to 640.
        drawTextureTile(240, 32, 32, Vector3(windowWidth - 32 * k, 0, 0), 1);
        drawTextureTile(249 - k, 32, 32, Vector3(windowWidth - 32 * k, 0, 0), 1);
    }
    glDisable(GL_ALPHA_TEST);
    glClearColor(0, 0, 0, 1);
    std::vector<uint8_t> frame = readPixels(windowWidth, windowHeight);
    auto isMagenta = [&](int x, int y) {
        const uint8_t* p = &frame[((size_t)y * windowWidth + x) * 4];
        return p[0] == 255 && p[1] == 0 && p[2] == 255;
    };
    int holes = 0;
    for (int y = 0; y < windowHeight; y++)
        for (int x = 0; x < windowWidth; x++) {
            bool portrait = x >= windowWidth - 48 && y >= windowHeight - 48;
            bool buttons = x >= windowWidth - 160 && y < 32;
            // Magenta inside the squares is a gap in the art; the next check counts any other
            // colour outside them as a spill. Zero therefore means exact coverage.
            if ((portrait || buttons) && isMagenta(x, y)) holes++;
            if (!portrait && !buttons && !isMagenta(x, y)) holes++;
        }
    EXPECT_EQ(holes, 0);
    saveTestImage("face_overlay", frame, windowWidth, windowHeight);
    glDeleteTextures(1, &face);
}
