// app/heads_up.h — the heads-up text in the top-left corner: frame rate, window size, pointer, view box.
#pragma once

#include <cstdint>
#include <string>

#include "app/view.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The five lines, CR LF between them: "<fps> FPS", "<w>x<h> RES", "(<x>, <y>) CUR", the view box's
// min corner and "<max corner> MAP", numbers in decimal without padding.
std::string headsUpText(int32_t framesPerSecond, int32_t width, int32_t height, uint32_t mouseX,
                        uint32_t mouseY, const ViewBox& box);

// Draws the current heads-up text in 10 x 10-pixel glyphs from the window's top-left corner, in the
// pixel projection and the current colour, depth test off. Leaves the font texture bound and enabled.
void drawHeadsUpText();
