// tests/e2e/heads_up_reader.h — reads the heads-up text back from a picture of the game's window, glyph
// by glyph against our own font sheet, so that a test can wait for what the game reports (the window
// size, the pointer it handled, the view box) instead of sleeping.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/x_session.h"
#include "tools/font_art.h"

// The strokes of each printable glyph's inner 10 x 10 pixels, as the game draws them one to one.
struct GlyphStrokes {
    bool white[10][10];
};

inline const std::vector<GlyphStrokes>& printableStrokes() {
    static std::vector<GlyphStrokes> strokes;
    if (!strokes.empty()) return strokes;
    ImageBuffer* sheet = makeFontSheet();
    strokes.resize(128);
    for (int code = 32; code < 127 && sheet; ++code)
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 10; ++column) {
                Colour texel = getPixel(*sheet, (code % 16) * 12 + 1 + column, (code / 16) * 12 + 1 + row);
                strokes[code].white[row][column] = texel.a > 0 && texel.r > 128;
            }
    if (sheet) freeImage(sheet);
    return strokes;
}

// Line `line` (0 the top) of the heads-up text, each 10-pixel cell read as the printable glyph whose
// strokes match it best (a bright pixel is a stroke: the band behind the text keeps everything else
// darker), up to the first cell that matches no glyph well; trailing spaces dropped.
inline std::string headsUpLine(const Picture& picture, int line) {
    const std::vector<GlyphStrokes>& strokes = printableStrokes();
    std::string text;
    const int top = 10 * line;
    if (picture.height < top + 10) return text;
    for (int cell = 0; 10 * cell + 10 <= picture.width && cell < 40; ++cell) {
        bool bright[10][10];
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 10; ++column) {
                const uint8_t* p = picture.at(10 * cell + column, top + row);
                bright[row][column] = p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        int best = -1, bestWrong = 101;
        for (int code = 32; code < 127; ++code) {
            int wrong = 0;
            for (int row = 0; row < 10; ++row)
                for (int column = 0; column < 10; ++column)
                    wrong += bright[row][column] != strokes[code].white[row][column];
            if (wrong < bestWrong) bestWrong = wrong, best = code;
        }
        if (bestWrong > 3) break;
        text += (char)best;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Three numbers of a line "(x, y, z) LABEL"; false when the line is not of that form.
inline bool readTriple(const std::string& line, int& x, int& y, int& z) {
    char label[16];
    return std::sscanf(line.c_str(), "(%d, %d, %d) %15s", &x, &y, &z, label) == 4;
}

// Waits until the window's heads-up line `line` satisfies `accept`, returning the last picture; the
// line as last read goes to `read`.
template <typename Accept>
Picture waitForHeadsUp(const XServer& server, unsigned long window, int line, Accept accept,
                       std::string& read, int timeoutMs = gameWaitMs) {
    Picture picture;
    waitUntil(
        [&] {
            picture = grabWindow(server, window);
            read = headsUpLine(picture, line);
            return accept(read);
        },
        timeoutMs);
    return picture;
}
