// tools/font_art.h — the glyph sheet: 16 x 16 cells of 12 x 12 pixels in the code page 437 order, white
// strokes on a one-pixel black backing, transparent elsewhere.
//
// Most glyphs are drawn below as 8 x 8 pictures and placed at pixels 2..9 of their cell, so that with
// the backing they stay inside pixels 1..10, which is what the text drawing samples. The box-drawing,
// shading and block pieces (176..223) and the two halves of the integral (244, 245) are built from rules
// instead and run to the cell edges, so that neighbouring pieces join. Accented letters are a base
// letter with an accent over it.
#pragma once

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tools/art_canvas.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

constexpr int fontCell = 12;                 // pixels per cell side
constexpr int fontSheetSize = 16 * fontCell; // 192

// Each band starts with a line ':' and the codes it draws, then eight rows of one picture per code.
// A picture row of eight characters covers pixels 2..9 of the cell; a shorter one starts at pixel 3.
// 'X' is a stroke pixel, anything else empty.
inline const char* const glyphPictures = R"(
: 1 2 3 4 5 6 7 8
.XXXXXX. .XXXXXX. .XX.XX.. ...X.... ..XXX... ...X.... ........ XXXXXXXX
X......X XXXXXXXX XXXXXXX. ..XXX... .XXXXX.. ..XXX... ........ XXXXXXXX
X.X..X.X XX.XX.XX XXXXXXX. .XXXXX.. ..XXX... .XXXXX.. ...XX... XXX..XXX
X......X XXXXXXXX XXXXXXX. XXXXXXX. XXXXXXX. XXXXXXX. ..XXXX.. XX....XX
X.XXXX.X XX....XX .XXXXX.. .XXXXX.. XXXXXXX. XXXXXXX. ..XXXX.. XX....XX
X..XX..X XXX..XXX ..XXX... ..XXX... XX.X.XX. .XXXXX.. ...XX... XXX..XXX
X......X XXXXXXXX ...X.... ...X.... ...X.... ...X.... ........ XXXXXXXX
.XXXXXX. .XXXXXX. ........ ........ ..XXX... ..XXX... ........ XXXXXXXX
: 9 10 11 12 13 14 15 16
........ XXXXXXXX ....XXXX ..XXX... ...XX... ..XXXXXX ...X.... X.......
..XXXX.. XX....XX ......XX .X...X.. ...XXX.. ..X....X .X.X.X.. XXX.....
.X....X. X..XX..X .....X.X .X...X.. ...X.XX. ..X....X ..XXX... XXXXX...
.X....X. X.X..X.X ..XXX... .X...X.. ...X..X. ..X....X XXX.XXX. XXXXXXX.
.X....X. X.X..X.X .X...X.. ..XXX... ...X.... .XX...XX ..XXX... XXXXX...
.X....X. X..XX..X .X...X.. ...X.... .XXX.... XXX..XXX .X.X.X.. XXX.....
..XXXX.. XX....XX .X...X.. .XXXXX.. XXXX.... XX...XX. ...X.... X.......
........ XXXXXXXX ..XXX... ...X.... .XX..... ........ ........ ........
: 17 18 19 20 21 22 23 24
......X. ...X.... .X...X.. ..XXXXX. ..XXXX.. ........ ...X.... ...X....
....XXX. ..XXX... .X...X.. .XXX.X.. .X...... ........ ..XXX... ..XXX...
..XXXXX. .X.X.X.. .X...X.. .XXX.X.. ..XXX... ........ .X.X.X.. .X.X.X..
XXXXXXX. ...X.... .X...X.. ..XX.X.. .X...X.. ........ ...X.... ...X....
..XXXXX. .X.X.X.. .X...X.. ...X.X.. ..XXX... XXXXXXX. .X.X.X.. ...X....
....XXX. ..XXX... ........ ...X.X.. .....X.. XXXXXXX. ..XXX... ...X....
......X. ...X.... .X...X.. ...X.X.. .XXXX... XXXXXXX. ...X.... ...X....
........ ........ ........ ........ ........ ........ .XXXXX.. ........
: 25 26 27 28 29 30 31 127
...X.... ........ ........ ........ ........ ........ ........ ........
...X.... ....X... ..X..... ........ ..X.X... ...X.... XXXXXXX. ...X....
...X.... .....X.. .X...... .X...... .X...X.. ..XXX... XXXXXXX. ..X.X...
...X.... XXXXXXX. XXXXXXX. .X...... XXXXXXX. .XXXXX.. .XXXXX.. .X...X..
.X.X.X.. .....X.. .X...... .X...... .X...X.. XXXXXXX. ..XXX... .X...X..
..XXX... ....X... ..X..... .XXXXXX. ..X.X... XXXXXXX. ...X.... .X...X..
...X.... ........ ........ ........ ........ ........ ........ .XXXXX..
........ ........ ........ ........ ........ ........ ........ ........
: 33 34 35 36 37 38 39 40
..X.. .X.X. .X.X. ..X.. XX... .XX.. ..X.. ...X.
..X.. .X.X. .X.X. .XXXX XX..X X..X. ..X.. ..X..
..X.. .X.X. XXXXX X.X.. ...X. X.X.. .X... .X...
..X.. ..... .X.X. .XXX. ..X.. .X... ..... .X...
..X.. ..... XXXXX ..X.X .X... X.X.X ..... .X...
..... ..... .X.X. XXXX. X..XX X..X. ..... ..X..
..X.. ..... .X.X. ..X.. ...XX .XX.X ..... ...X.
..... ..... ..... ..... ..... ..... ..... .....
: 41 42 43 44 45 46 47 48
.X... ..... ..... ..... ..... ..... ..... .XXX.
..X.. ..X.. ..X.. ..... ..... ..... ....X X...X
...X. X.X.X ..X.. ..... ..... ..... ...X. X..XX
...X. .XXX. XXXXX ..... XXXXX ..... ..X.. X.X.X
...X. X.X.X ..X.. ..... ..... ..... .X... XX..X
..X.. ..X.. ..X.. .XX.. ..... .XX.. X.... X...X
.X... ..... ..... ..X.. ..... .XX.. ..... .XXX.
..... ..... ..... .X... ..... ..... ..... .....
: 49 50 51 52 53 54 55 56
..X.. .XXX. XXXXX ...X. XXXXX ..XX. XXXXX .XXX.
.XX.. X...X ...X. ..XX. X.... .X... ....X X...X
..X.. ....X ..X.. .X.X. XXXX. X.... ...X. X...X
..X.. ...X. ...X. X..X. ....X XXXX. ..X.. .XXX.
..X.. ..X.. ....X XXXXX ....X X...X .X... X...X
..X.. .X... X...X ...X. X...X X...X .X... X...X
.XXX. XXXXX .XXX. ...X. .XXX. .XXX. .X... .XXX.
..... ..... ..... ..... ..... ..... ..... .....
: 57 58 59 60 61 62 63 64
.XXX. ..... ..... ...X. ..... .X... .XXX. .XXX.
X...X .XX.. .XX.. ..X.. ..... ..X.. X...X X...X
X...X .XX.. .XX.. .X... XXXXX ...X. ....X ....X
.XXXX ..... ..... X.... ..... ....X ...X. .XX.X
....X .XX.. .XX.. .X... XXXXX ...X. ..X.. X.X.X
...X. .XX.. ..X.. ..X.. ..... ..X.. ..... X.X.X
.XX.. ..... .X... ...X. ..... .X... ..X.. .XXX.
..... ..... ..... ..... ..... ..... ..... .....
: 65 66 67 68 69 70 71 72
.XXX. XXXX. .XXX. XXX.. XXXXX XXXXX .XXX. X...X
X...X X...X X...X X..X. X.... X.... X...X X...X
X...X X...X X.... X...X X.... X.... X.... X...X
X...X XXXX. X.... X...X XXXX. XXXX. X.XXX XXXXX
XXXXX X...X X.... X...X X.... X.... X...X X...X
X...X X...X X...X X..X. X.... X.... X...X X...X
X...X XXXX. .XXX. XXX.. XXXXX X.... .XXXX X...X
..... ..... ..... ..... ..... ..... ..... .....
: 73 74 75 76 77 78 79 80
.XXX. ..XXX X...X X.... X...X X...X .XXX. XXXX.
..X.. ...X. X..X. X.... XX.XX X...X X...X X...X
..X.. ...X. X.X.. X.... X.X.X XX..X X...X X...X
..X.. ...X. XX... X.... X.X.X X.X.X X...X XXXX.
..X.. ...X. X.X.. X.... X...X X..XX X...X X....
..X.. X..X. X..X. X.... X...X X...X X...X X....
.XXX. .XX.. X...X XXXXX X...X X...X .XXX. X....
..... ..... ..... ..... ..... ..... ..... .....
: 81 82 83 84 85 86 87 88
.XXX. XXXX. .XXXX XXXXX X...X X...X X...X X...X
X...X X...X X.... ..X.. X...X X...X X...X X...X
X...X X...X X.... ..X.. X...X X...X X...X .X.X.
X...X XXXX. .XXX. ..X.. X...X X...X X.X.X ..X..
X.X.X X.X.. ....X ..X.. X...X X...X X.X.X .X.X.
X..X. X..X. ....X ..X.. X...X .X.X. X.X.X X...X
.XX.X X...X XXXX. ..X.. .XXX. ..X.. .X.X. X...X
..... ..... ..... ..... ..... ..... ..... .....
: 89 90 91 92 93 94 95 96
X...X XXXXX .XXX. ..... .XXX. ..X.. ..... .X...
X...X ....X .X... X.... ...X. .X.X. ..... ..X..
.X.X. ...X. .X... .X... ...X. X...X ..... ...X.
..X.. ..X.. .X... ..X.. ...X. ..... ..... .....
..X.. .X... .X... ...X. ...X. ..... ..... .....
..X.. X.... .X... ....X ...X. ..... ..... .....
..X.. XXXXX .XXX. ..... .XXX. ..... ..... .....
..... ..... ..... ..... ..... ..... XXXXX .....
: 97 98 99 100 101 102 103 104
..... X.... ..... ....X ..... ..XX. ..... X....
..... X.... ..... ....X ..... .X..X ..... X....
.XXX. XXXX. .XXX. .XXXX .XXX. .X... .XXXX X.XX.
....X X...X X.... X...X X...X XXX.. X...X XX..X
.XXXX X...X X.... X...X XXXXX .X... X...X X...X
X...X X...X X...X X...X X.... .X... .XXXX X...X
.XXXX XXXX. .XXX. .XXXX .XXX. .X... ....X X...X
..... ..... ..... ..... ..... ..... .XXX. .....
: 105 106 107 108 109 110 111 112
..X.. ...X. X.... .XX.. ..... ..... ..... .....
..... ..... X.... ..X.. ..... ..... ..... .....
.XX.. ..XX. X..X. ..X.. XX.X. X.XX. .XXX. XXXX.
..X.. ...X. X.X.. ..X.. X.X.X XX..X X...X X...X
..X.. ...X. XX... ..X.. X.X.X X...X X...X X...X
..X.. ...X. X.X.. ..X.. X...X X...X X...X XXXX.
.XXX. X..X. X..X. .XXX. X...X X...X .XXX. X....
..... .XX.. ..... ..... ..... ..... ..... X....
: 113 114 115 116 117 118 119 120
..... ..... ..... .X... ..... ..... ..... .....
..... ..... ..... .X... ..... ..... ..... .....
.XXXX X.XX. .XXX. XXX.. X...X X...X X...X X...X
X...X XX..X X.... .X... X...X X...X X...X .X.X.
X...X X.... .XXX. .X... X...X X...X X.X.X ..X..
.XXXX X.... ....X .X..X X..XX .X.X. X.X.X .X.X.
....X X.... XXXX. ..XX. .XX.X ..X.. .X.X. X...X
....X ..... ..... ..... ..... ..... ..... .....
: 121 122 123 124 125 126 168 173
..... ..... ...X. ..X.. .X... ..... ..X.. ..X..
..... ..... ..X.. ..X.. ..X.. ..... ..... .....
X...X XXXXX ..X.. ..X.. ..X.. .X... ..X.. ..X..
X...X ...X. .X... ..X.. ...X. X.X.X .X... ..X..
X...X ..X.. ..X.. ..X.. ..X.. ...X. X.... ..X..
.XXXX .X... ..X.. ..X.. ..X.. ..... X...X ..X..
....X XXXXX ...X. ..X.. .X... ..... .XXX. ..X..
.XXX. ..... ..... ..... ..... ..... ..... .....
: 128 135 142 143 144 145 146 152
.XXX. ..... .X.X. ..X.. ...X. ..... .XXXX .X.X.
X...X ..... ..... .X.X. ..X.. ..... X.X.. .....
X.... .XXX. .XXX. ..X.. XXXXX XX.X. X.X.. X...X
X.... X.... X...X .X.X. X.... ..X.X XXXXX X...X
X...X X...X XXXXX X...X XXXX. .XXXX X.X.. .XXXX
.XXX. .XXX. X...X XXXXX X.... X.X.. X.X.. ....X
..X.. ..X.. X...X X...X XXXXX .X.XX X.XXX .XXX.
.XX.. .XX.. ..... ..... ..... ..... ..... .....
: 153 154 155 156 157 158 159 165
.X.X. .X.X. ..X.. ..XX. X...X XXX.. ...XX .XX.X
..... ..... .XXX. .X..X .X.X. X..X. ..X.. X.XX.
.XXX. X...X X.X.. .X... XXXXX XXX.. ..X.. X...X
X...X X...X X.X.. XXX.. ..X.. X..X. .XXX. XX..X
X...X X...X X.X.X .X... XXXXX X.XXX ..X.. X.X.X
X...X X...X .XXX. .X..X ..X.. X..X. ..X.. X..XX
.XXX. .XXX. ..X.. X.XX. ..X.. X..XX XX... X...X
..... ..... ..... ..... ..... ..... ..... .....
: 166 167 169 170 171 172 174 175
.XXX. .XXX. ..... ..... X.....X. X.....X. ..... .....
....X X...X ..... ..... X....X.. X....X.. ..X.X X.X..
.XXXX X...X XXXXX XXXXX X...X... X...X... .X.X. .X.X.
X...X X...X X.... ....X ...X.XX. ...X.X.. X.X.. ..X.X
.XXXX .XXX. X.... ....X ..X...X. ..X.XX.. .X.X. .X.X.
..... ..... ..... ..... .X...X.. .X.XXXX. ..X.X X.X..
XXXXX XXXXX ..... ..... X...XXX. X....X.. ..... .....
..... ..... ..... ..... ........ ........ ..... .....
: 224 225 226 227 228 229 230 231
..... .XX.. XXXXX ..... XXXXX ..... ..... .....
..... X..X. X.... ..... X.... ..... ..... .....
.XX.X X..X. X.... XXXXX .X... .XXXX X...X .XXXX
X..X. XXX.. X.... .X.X. ..X.. X..X. X...X X.X..
X..X. X..X. X.... .X.X. .X... X..X. X...X ..X..
X..X. X...X X.... .X.X. X.... X..X. XX.XX ..X..
.XX.X XXXX. X.... .X.X. XXXXX .XX.. X.X.X ..XX.
..... X.... ..... ..... ..... ..... X.... .....
: 232 233 234 235 236 237 238 239
.XXX. .XXX. .XXX. ..XX. ........ ....X ..... .XXX.
..X.. X...X X...X .X... ........ ...X. ..... X...X
.XXX. X...X X...X ..X.. .XX.XX.. .XXX. .XXX. X...X
X.X.X XXXXX X...X .XXX. X..X..X. X.X.X X.... X...X
.XXX. X...X .X.X. X...X X..X..X. X.X.X XXX.. X...X
..X.. X...X .X.X. X...X .XX.XX.. .XXX. X.... X...X
.XXX. .XXX. XX.XX .XXX. ........ .X... .XXX. X...X
..... ..... ..... ..... ........ X.... ..... .....
: 240 241 242 243 246 247 248 249
..... ..X.. .X... ...X. ..... ..... .XX.. .....
XXXXX ..X.. ..X.. ..X.. ..X.. .X... X..X. .....
..... XXXXX ...X. .X... ..... X.X.X X..X. .....
XXXXX ..X.. ..X.. ..X.. XXXXX ...X. .XX.. .XX..
..... ..X.. .X... ...X. ..... .X... ..... .XX..
XXXXX ..... ..... ..... ..X.. X.X.X ..... .....
..... XXXXX XXXXX XXXXX ..... ...X. ..... .....
..... ..... ..... ..... ..... ..... ..... .....
: 250 251 252 253 254
..... ..XXX X.XX. .XX.. .....
..... ..X.. XX..X X..X. .....
..... ..X.. X...X ..X.. .XXX.
..X.. ..X.. X...X .X... .XXX.
..... X.X.. ..... XXXX. .XXX.
..... .XX.. ..... ..... .....
..... ..X.. ..... ..... .....
..... ..... ..... ..... .....
)";

// Accented lower-case letters: base letter, accent. The accent takes the picture's first two rows.
struct AccentedGlyph {
    int code;
    char base;
    const char* accent; // two rows of five
};

inline const AccentedGlyph accentedGlyphs[] = {
    {129, 'u', ".X.X.|....."}, {130, 'e', "...X.|..X.."}, {131, 'a', "..X..|.X.X."},
    {132, 'a', ".X.X.|....."}, {133, 'a', ".X...|..X.."}, {134, 'a', ".XXX.|.X.X."},
    {136, 'e', "..X..|.X.X."}, {137, 'e', ".X.X.|....."}, {138, 'e', ".X...|..X.."},
    {139, 'i', ".X.X.|....."}, {140, 'i', "..X..|.X.X."}, {141, 'i', ".X...|..X.."},
    {147, 'o', "..X..|.X.X."}, {148, 'o', ".X.X.|....."}, {149, 'o', ".X...|..X.."},
    {150, 'u', "..X..|.X.X."}, {151, 'u', ".X...|..X.."}, {160, 'a', "...X.|..X.."},
    {161, 'i', "...X.|..X.."}, {162, 'o', "...X.|..X.."}, {163, 'u', "...X.|..X.."},
    {164, 'n', ".XX.X|X.XX."},
};

// Which way each box-drawing piece 179..218 runs: up, down, left, right; 0 none, 1 single, 2 double.
inline const char* const boxArms[40] = {
    "1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200", "0220", "2020", // 179..188
    "2010", "1020", "0110", "1001", "1011", "0111", "1101", "0011", "1111", "1102", // 189..198
    "2201", "2002", "0202", "2022", "0222", "2202", "0022", "2222", "1022", "2011", // 199..208
    "0122", "0211", "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101", // 209..218
};

// ---------------------------------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------------------------------

// One cell's stroke pixels, [y][x] from the cell's top-left.
struct GlyphMask {
    bool on[fontCell][fontCell];
};

inline void setStroke(GlyphMask& mask, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) mask.on[y][x] = true;
}

// A picture row at its place: eight characters from pixel 2, fewer from pixel 3.
inline void setPictureRow(GlyphMask& mask, int row, const std::string& picture) {
    int left = picture.size() == 8 ? 2 : 3;
    for (size_t i = 0; i < picture.size(); i++)
        if (picture[i] == 'X') mask.on[2 + row][left + (int)i] = true;
}

// Single lines run along the cell's middle row or column (5); a double line is the outline of a band
// three pixels wide between 3 and 7. A double band reaches across the middle only when the other axis is
// double too, so that the outlines of crossing, joining and turning bands meet as their pieces should,
// and single arms stop at the band they meet.
inline GlyphMask boxPieceMask(const char* arms) {
    int up = arms[0] - '0', down = arms[1] - '0', left = arms[2] - '0', right = arms[3] - '0';
    bool hDouble = left == 2 || right == 2, vDouble = up == 2 || down == 2;
    GlyphMask band = {}, mask = {};
    if (right == 2) setStroke(band, vDouble ? 3 : 5, 3, 11, 7);
    if (left == 2) setStroke(band, 0, 3, vDouble ? 7 : 5, 7);
    if (down == 2) setStroke(band, 3, hDouble ? 3 : 5, 7, 11);
    if (up == 2) setStroke(band, 3, 0, 7, hDouble ? 7 : 5);
    for (int y = 0; y < fontCell; y++)
        for (int x = 0; x < fontCell; x++) {
            if (!band.on[y][x]) continue;
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int k = 0; k < 4; k++) {
                int nx = x + dx[k], ny = y + dy[k];
                if (nx >= 0 && ny >= 0 && nx < fontCell && ny < fontCell && !band.on[ny][nx])
                    mask.on[y][x] = true;
            }
        }
    if (right == 1) setStroke(mask, vDouble ? 7 : 5, 5, 11, 5);
    if (left == 1) setStroke(mask, 0, 5, vDouble ? 3 : 5, 5);
    if (down == 1) setStroke(mask, 5, hDouble ? 7 : 5, 5, 11);
    if (up == 1) setStroke(mask, 5, 0, 5, hDouble ? 3 : 5);
    return mask;
}

// Shading, blocks and the integral halves: the pieces that are not pictures or box lines.
inline GlyphMask ruledMask(int code) {
    GlyphMask mask = {};
    for (int y = 0; y < fontCell; y++)
        for (int x = 0; x < fontCell; x++) {
            bool even = x % 2 == 0 && y % 2 == 0;
            switch (code) {
            case 176:
                mask.on[y][x] = even;
                break; // light shade
            case 177:
                mask.on[y][x] = (x + y) % 2 == 0;
                break; // medium shade
            case 178:
                mask.on[y][x] = !even;
                break; // dark shade
            case 219:
                mask.on[y][x] = true;
                break; // full block
            case 220:
                mask.on[y][x] = y >= 6;
                break; // lower half
            case 221:
                mask.on[y][x] = x < 6;
                break; // left half
            case 222:
                mask.on[y][x] = x >= 6;
                break; // right half
            case 223:
                mask.on[y][x] = y < 6;
                break; // upper half
            }
        }
    if (code == 244) { // the integral's top: a hook and a stem down to the bottom edge
        setStroke(mask, 6, 1, 7, 1);
        setStroke(mask, 8, 2, 8, 2);
        setStroke(mask, 5, 2, 5, 11);
    } else if (code == 245) { // its bottom: the stem from the top edge and a hook
        setStroke(mask, 5, 0, 5, 9);
        setStroke(mask, 2, 9, 2, 9);
        setStroke(mask, 3, 10, 4, 10);
    }
    return mask;
}

// The 8 x 8 pictures, indexed by code; cells no picture names stay empty.
inline std::vector<GlyphMask> pictureMasks() {
    std::vector<GlyphMask> masks(256, GlyphMask{});
    std::istringstream lines(glyphPictures);
    std::string line;
    std::vector<int> codes;
    int row = 0;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        std::istringstream words(line);
        if (line[0] == ':') {
            std::string colon;
            words >> colon;
            codes.clear();
            for (int code; words >> code;) codes.push_back(code);
            row = 0;
            continue;
        }
        std::string picture;
        for (size_t i = 0; i < codes.size() && words >> picture; i++)
            setPictureRow(masks[codes[i]], row, picture);
        row++;
    }
    for (const AccentedGlyph& g : accentedGlyphs) {
        GlyphMask& mask = masks[g.code];
        mask = masks[(unsigned char)g.base];
        for (int y = 0; y < 4; y++) // the first two picture rows: the i's dot gives way to the accent
            for (int x = 0; x < fontCell; x++) mask.on[y][x] = false;
        std::string accent = g.accent;
        setPictureRow(mask, 0, accent.substr(0, 5));
        setPictureRow(mask, 1, accent.substr(6, 5));
    }
    return masks;
}

// Paints one cell from its strokes: white strokes, black on every pixel next to a stroke (diagonals
// included) and in every hole that no path from the cell's edge reaches, transparent elsewhere.
inline void paintGlyphCell(ImageBuffer& sheet, int code, const GlyphMask& mask) {
    const int left = (code % 16) * fontCell, top = (code / 16) * fontCell;
    enum { Empty, Stroke, Backing, Outside };
    int kind[fontCell][fontCell];
    for (int y = 0; y < fontCell; y++)
        for (int x = 0; x < fontCell; x++) kind[y][x] = mask.on[y][x] ? Stroke : Empty;
    for (int y = 0; y < fontCell; y++)
        for (int x = 0; x < fontCell; x++) {
            if (kind[y][x] != Empty) continue;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < fontCell && ny < fontCell && mask.on[ny][nx])
                        kind[y][x] = Backing;
                }
        }
    // Flood the empty pixels that the cell's edge reaches; the rest are closed counters.
    std::vector<int> stack;
    for (int i = 0; i < fontCell; i++)
        for (int p : {i, (fontCell - 1) * fontCell + i, i * fontCell, i * fontCell + fontCell - 1})
            stack.push_back(p);
    while (!stack.empty()) {
        int p = stack.back(), x = p % fontCell, y = p / fontCell;
        stack.pop_back();
        if (kind[y][x] != Empty) continue;
        kind[y][x] = Outside;
        if (x > 0) stack.push_back(p - 1);
        if (x < fontCell - 1) stack.push_back(p + 1);
        if (y > 0) stack.push_back(p - fontCell);
        if (y < fontCell - 1) stack.push_back(p + fontCell);
    }
    for (int y = 0; y < fontCell; y++)
        for (int x = 0; x < fontCell; x++) {
            Colour c = kind[y][x] == Stroke    ? rgb(255, 255, 255)
                       : kind[y][x] == Outside ? rgb(0, 0, 0, 0)
                                               : rgb(0, 0, 0);
            setPixel(sheet, left + x, top + y, c);
        }
}

// ---------------------------------------------------------------------------------------------------
// Sheet
// ---------------------------------------------------------------------------------------------------

// The whole 192 x 192 sheet. Release with freeImage.
inline ImageBuffer* makeFontSheet() {
    ImageBuffer* sheet = createImage(fontSheetSize, fontSheetSize);
    if (!sheet) return nullptr;
    std::vector<GlyphMask> masks = pictureMasks();
    for (int code = 1; code < 255; code++) {
        GlyphMask mask = masks[code];
        if (code >= 179 && code <= 218) mask = boxPieceMask(boxArms[code - 179]);
        if ((code >= 176 && code <= 178) || (code >= 219 && code <= 223) || code == 244 || code == 245)
            mask = ruledMask(code);
        paintGlyphCell(*sheet, code, mask);
    }
    fillRect(*sheet, 0, 0, 10, 10, rgb(0, 0, 0)); // code 0: a black square
    fillRect(*sheet, 15 * fontCell, 15 * fontCell, fontCell, fontCell, rgb(0, 0, 0)); // code 255: black
    return sheet;
}
