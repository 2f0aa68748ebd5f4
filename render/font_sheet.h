// render/font_sheet.h — the glyph sheet as the executable carries it: a PNG as upper-case hexadecimal text.
//
// The text is written at build time by tools/make_font from the generator's picture, into a source file
// of the build tree; joined in order, the pieces are 2 * fontSheetByteCount digits, high digit first.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

extern const char* const fontSheetPieces[];
extern const int32_t fontSheetPieceCount;
extern const int32_t fontSheetByteCount; // bytes of the PNG file
