// render/text.h — strings drawn as textured quads from the font texture, and hexadecimal decoding.
//
// The font is a 16 x 16 grid of 12 x 12-pixel cells in the code page 437 order; code k sits in column
// k mod 16 and row k div 16 from the top of the sheet, which fills the lower-left 192 x 192 texels of a
// 256 x 256 texture. A glyph samples the inner 10 x 10 texels of its cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/vector3.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Two characters a byte, high digit first: a digit counts as its value, any other character as its code
// minus 55 (so 'A'..'F' are 10..15), the byte kept to 8 bits. A trailing odd character is ignored.
// Nothing is validated and nothing outside the text is read.
std::vector<uint8_t> decodeHex(const std::string& text);

// Lays text out from origin, the top-left corner of the first glyph: each glyph is the parallelogram of
// advance (along the line) and line (up the glyph), and each line break starts the next line at
// origin - lines * line. CR, LF and CR LF are one break each; LF CR is two. One glBegin/glEnd pair and
// no other GL state: the caller binds the font, enables texturing and chooses colour and projection.
void drawText(const std::string& text, const Vector3& origin, const Vector3& advance, const Vector3& line);
