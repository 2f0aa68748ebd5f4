// render/text.cpp — hexadecimal decoding and text layout.
#include "render/text.h"

#include <GL/gl.h>

// ---------------------------------------------------------------------------------------------------
// Hexadecimal
// ---------------------------------------------------------------------------------------------------

static int hexValue(unsigned char ch) { return ch < 65 ? ch - 48 : ch - 55; }

// Worked example: "4F" gives 16 * 4 + 15 = 79. Lower case is not folded, so 'a' counts as 97 - 55
// = 42 and "0a" gives 42, not 10.
std::vector<uint8_t> decodeHex(const std::string& text) {
    std::vector<uint8_t> bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t)(16 * hexValue((unsigned char)text[2 * i]) + hexValue((unsigned char)text[2 * i + 1]));
    return bytes;
}

// ---------------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------------

// One texel of the 256 x 256 font texture.
static const float texel = 1.0f / 256;

void drawText(const std::string& text, const Vector3& origin, const Vector3& advance, const Vector3& line) {
    glBegin(GL_QUADS);
    const size_t n = text.size();
    // Starts at 1 because p is a bottom edge, already one line below origin.
    float lineNumber = 1;
    Vector3 p = origin - line; // bottom-left corner of the current glyph
    size_t i = 0;
    while (i < n) {
        unsigned char ch = (unsigned char)text[i];
        bool ended = false;
        // Loops so that consecutive breaks leave blank lines; ch still holds the break just
        // consumed while text[i] is the character after it.
        while (ch == 13 || ch == 10) {
            if (++i >= n) {
                ended = true;
                break;
            }
            if (ch == 13 && text[i] == 10 && ++i >= n) { // CR LF is one break
                ended = true;
                break;
            }
            lineNumber += 1;
            // Recomputed from origin, which also undoes the advances made along the finished line.
            p = origin - line * lineNumber;
            ch = (unsigned char)text[i];
        }
        if (ended) break;

        int column = ch % 16, row = ch / 16;
        float s0 = (12 * column + 1) * texel, s1 = (12 * column + 11) * texel;
        // Rows count from the top but t grows upward, hence 15 - row. Code 65 is column 1, row 4:
        // s spans 13 to 23 texels, t 133 to 143.
        float t0 = (12 * (15 - row) + 1) * texel, t1 = (12 * (15 - row) + 11) * texel;
        Vector3 q = p + line; // top-left corner
        glTexCoord2f(s0, t1);
        glVertex3f(q.x, q.y, q.z);
        glTexCoord2f(s0, t0);
        glVertex3f(p.x, p.y, p.z);
        // Moves both corners to the glyph's right edge, so p is already the next glyph's
        // bottom-left corner.
        p += advance;
        q += advance;
        glTexCoord2f(s1, t0);
        glVertex3f(p.x, p.y, p.z);
        glTexCoord2f(s1, t1);
        glVertex3f(q.x, q.y, q.z);
        ++i;
    }
    glEnd();
}
