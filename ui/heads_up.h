// ui/heads_up.h — the heads-up text in the top-left corner: frame rate, window size, pointer, view box.
#pragma once

#include <GL/gl.h>
#include <cstdint>
#include <string>

#include "geometry/vector3.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The five lines, CR LF between them: "<fps> FPS", "<w>x<h> RES", "(<x>, <y>) CUR", the view box's
// min corner and "<max corner> MAP", numbers in decimal without padding.
std::string headsUpText(int32_t framesPerSecond, int32_t width, int32_t height, uint32_t mouseX,
                        uint32_t mouseY, const Vector3& boxMin, const Vector3& boxMax);

// Draws the text in 10 x 10-pixel glyphs of fontTexture from the top-left corner of a width x height
// window, in the pixel projection (loaded here) and the current colour, depth test off. Leaves the font
// texture bound and enabled.
void drawHeadsUpText(const std::string& text, int32_t width, int32_t height, GLuint fontTexture);
