// ui/heads_up.h — the heads-up text in the top-left corner: frame rate, window size, pointer, view box,
// and whether game time stands still.
#pragma once

#include <GL/gl.h>
#include <cstdint>
#include <string>

#include "geometry/vector3.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

constexpr uint8_t headsUpBackingAlpha = 144; // of the black band behind each line, 0..255
constexpr int32_t headsUpBackingMargin = 2;  // pixels of band right of a line's last glyph

constexpr int32_t noticeShownMs = 2000; // how long a notice ("Game saved") stays on screen, in ms

// Whether a notice given at view time givenAtMs still shows at nowMs: from then for noticeShownMs.
// Differences are taken across the clock's wrap; a time before the notice (the clock set back by a
// load) shows nothing, as does a notice from the far past.
bool noticeShowing(int32_t givenAtMs, int32_t nowMs);

// The five lines, CR LF between them: "<fps> FPS", "<w>x<h> RES", "(<x>, <y>) CUR" (or "- CUR" while
// the pointer is outside the window), "<min corner> MIN" and "<max corner> MAX" of the view box,
// numbers in decimal without padding; then, while the player has paused the game, a sixth: "Paused".
// The corners are the world's cells counted from 0 (the grid's first cell inside its ring is 1), so
// that the far edge of a world of 1024 cells reads 1023.
std::string headsUpText(int32_t framesPerSecond, int32_t width, int32_t height, uint32_t mouseX,
                        uint32_t mouseY, const Vector3& boxMin, const Vector3& boxMax, bool paused = false,
                        bool pointerOutside = false);

// Draws the text in 10 x 10-pixel glyphs of fontTexture from the top-left corner of a width x height
// window, in the pixel projection (loaded here) and the current colour, depth test off, each line over
// a translucent black band (headsUpBackingAlpha) reaching headsUpBackingMargin pixels past its end.
// Leaves the font texture bound and enabled, blending off.
void drawHeadsUpText(const std::string& text, int32_t width, int32_t height, GLuint fontTexture);

// The player's stock as the top of the screen shows it: "Earth 3  Stone 0  Wood 12".
std::string stockText(int32_t earth, int32_t stone, int32_t wood);

// Draws one line of text centred at the top of a width x height window (from its left edge when the
// window is narrower than the line), over a translucent black band, in
// fontTexture's 10 x 10 glyphs and the current colour, in the pixel projection (loaded here). Leaves the
// font texture bound and enabled, blending off.
void drawTopLine(const std::string& text, int32_t width, int32_t height, GLuint fontTexture);
