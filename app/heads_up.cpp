// app/heads_up.cpp — the heads-up text, built anew each frame.
#include "app/heads_up.h"

#include <GL/gl.h>

#include "app/clock.h"
#include "app/input.h"
#include "app/video.h"
#include "render/text.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

std::string headsUpText(int32_t framesPerSecond, int32_t width, int32_t height, uint32_t mouseX,
                        uint32_t mouseY, const ViewBox& box) {
    // At 60 frames and pointer (5, 7), the text has 60 FPS first and (5, 7) CUR third; no line
    // break follows MAP.
    return std::to_string(framesPerSecond) + " FPS\r\n" + std::to_string(width) + "x" +
           std::to_string(height) + " RES\r\n(" + std::to_string(mouseX) + ", " + std::to_string(mouseY) +
           ") CUR\r\n" + toText(box.min) + "\r\n" + toText(box.max) + " MAP";
}

void drawHeadsUpText() {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glMatrixMode(GL_MODELVIEW);
    // Drops any camera transform left in the modelview matrix, which would otherwise move the
    // text.
    glLoadIdentity();
    setOrtho2D();
    // Depths already in the buffer could otherwise hide the text; the test is still off on return.
    glDisable(GL_DEPTH_TEST);
    const std::string text =
        headsUpText(frameClock.framesPerSecond, screenWidth, screenHeight, mouseX, mouseY, viewBox);
    // Pixel y grows upward, so the top edge is the full height: a 600-pixel window starts the text
    // at (0, 600).
    drawText(text, Vector3(0, (float)screenHeight, 0), Vector3(10, 0, 0), Vector3(0, 10, 0));
}
