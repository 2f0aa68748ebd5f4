// render/font.h — the font texture, made from the glyph sheet that the executable carries.
#pragma once

#include <GL/gl.h>
#include <string>

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The sheet's pieces joined in order: the PNG as hexadecimal text.
std::string fontSheetText();

// A 256 x 256 texture with the 192 x 192 sheet in its lower-left corner (the sheet's top row at texel
// row 191) and transparent black elsewhere; GL_LINEAR filters, left bound. 0, and no name generated,
// when the sheet does not decode.
GLuint makeFontTexture();
