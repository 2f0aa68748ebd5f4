// drawText in a real GL context: the quads it emits, caught in GL's feedback buffer.
#include "render/text.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "render/projection.h"
#include "tests/support/gl_fixture.h"

namespace {

constexpr int32_t screenWidth = 800, screenHeight = 600; // the test window

struct GlyphQuad {
    float x0, y0, x1, y1; // window pixels, bottom-left and top-right
    float s0, t0, s1, t1; // texture coordinates, in texels of the 256 x 256 font texture
};

// Every polygon drawText emits, as its window-space and texture bounding boxes. A quad may come back
// split into triangles; each of them spans the quad's diagonal, so the boxes are the quad's and
// repeats in a row are one glyph.
std::vector<GlyphQuad> capturedQuads(const std::string& text, Vector3 origin, Vector3 advance, Vector3 line) {
    setOrtho2D(screenWidth, screenHeight);
    glDisable(GL_CULL_FACE);
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer((GLsizei)buffer.size(), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    drawText(text, origin, advance, line);
    int used = glRenderMode(GL_RENDER);
    glEnable(GL_CULL_FACE);
    std::vector<GlyphQuad> quads;
    const int vertexFloats = 3 + 4 + 4; // position, colour, texture
    for (int i = 0; i < used;) {
        EXPECT_EQ(buffer[i], GL_POLYGON_TOKEN);
        int n = (int)buffer[i + 1];
        GlyphQuad q = {1e9f, 1e9f, -1e9f, -1e9f, 1e9f, 1e9f, -1e9f, -1e9f};
        for (int k = 0; k < n; ++k) {
            const GLfloat* v = &buffer[i + 2 + k * vertexFloats];
            q.x0 = std::min(q.x0, v[0]), q.x1 = std::max(q.x1, v[0]);
            q.y0 = std::min(q.y0, v[1]), q.y1 = std::max(q.y1, v[1]);
            q.s0 = std::min(q.s0, v[7] * 256), q.s1 = std::max(q.s1, v[7] * 256);
            q.t0 = std::min(q.t0, v[8] * 256), q.t1 = std::max(q.t1, v[8] * 256);
        }
        i += 2 + n * vertexFloats;
        const GlyphQuad* last = quads.empty() ? nullptr : &quads.back();
        if (!last || last->x0 != q.x0 || last->y0 != q.y0 || last->x1 != q.x1 || last->y1 != q.y1)
            quads.push_back(q);
    }
    return quads;
}

std::vector<GlyphQuad> hudQuads(const std::string& text) {
    return capturedQuads(text, Vector3(0, 600, 0), Vector3(10, 0, 0), Vector3(0, 10, 0));
}

} // namespace

TEST(DrawText, GlyphsSampleTheInnerTexelsOfTheirCells) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    ASSERT_EQ(viewport[2], screenWidth);
    struct Case {
        unsigned char code;
        float s0, t0;
    } cases[] = {{'A', 13, 133}, {0, 1, 181}, {255, 181, 1}, {'a', 13, 109}};
    for (const Case& c : cases) {
        std::vector<GlyphQuad> quads = hudQuads(std::string(1, (char)c.code));
        ASSERT_EQ(quads.size(), 1u) << (int)c.code;
        EXPECT_NEAR(quads[0].s0, c.s0, 1e-3) << (int)c.code;
        EXPECT_NEAR(quads[0].s1, c.s0 + 10, 1e-3) << (int)c.code;
        EXPECT_NEAR(quads[0].t0, c.t0, 1e-3) << (int)c.code;
        EXPECT_NEAR(quads[0].t1, c.t0 + 10, 1e-3) << (int)c.code;
    }
}

// Lower-left corners of the glyph cells for each text; every cell is 10 x 10 pixels.
TEST(DrawText, LaysLinesOutFromTheOriginDownwards) {
    struct Case {
        std::string text;
        std::vector<std::pair<float, float>> corners;
    } cases[] = {
        {"ab\r\ncd", {{0, 590}, {10, 590}, {0, 580}, {10, 580}}},
        {"a\rb", {{0, 590}, {0, 580}}},
        {"a\nb", {{0, 590}, {0, 580}}},
        {"a\n\rb", {{0, 590}, {0, 570}}},
        {"a\r\n\r\nb", {{0, 590}, {0, 570}}},
        {"\r\nab", {{0, 580}, {10, 580}}},
        {"ab\r\n", {{0, 590}, {10, 590}}},
        {"a\r", {{0, 590}}},
        {"\n", {}},
        {"", {}},
        {std::string("a\0b", 3), {{0, 590}, {10, 590}, {20, 590}}},
    };
    for (const Case& c : cases) {
        std::vector<GlyphQuad> quads = hudQuads(c.text);
        ASSERT_EQ(quads.size(), c.corners.size()) << testing::PrintToString(c.text);
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_NEAR(quads[i].x0, c.corners[i].first, 1e-3)
                << testing::PrintToString(c.text) << " glyph " << i;
            EXPECT_NEAR(quads[i].y0, c.corners[i].second, 1e-3)
                << testing::PrintToString(c.text) << " glyph " << i;
            EXPECT_NEAR(quads[i].x1 - quads[i].x0, 10, 1e-3);
            EXPECT_NEAR(quads[i].y1 - quads[i].y0, 10, 1e-3);
        }
    }
}

TEST(DrawText, AdvanceAndLineVectorsScaleAndTurnTheText) {
    std::vector<GlyphQuad> quads =
        capturedQuads("ab\nc", Vector3(100, 300, 0), Vector3(20, 0, 0), Vector3(0, 30, 0));
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_NEAR(quads[1].x0, 120, 1e-3);
    EXPECT_NEAR(quads[1].y0, 270, 1e-3);
    EXPECT_NEAR(quads[1].x1, 140, 1e-3);
    EXPECT_NEAR(quads[2].y0, 240, 1e-3);
    EXPECT_NEAR(quads[2].y1, 270, 1e-3);
}
