// ui/heads_up.cpp — the heads-up text, built anew each frame.
#include "ui/heads_up.h"

#include "render/projection.h"
#include "render/text.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

std::string headsUpText(int32_t framesPerSecond, int32_t width, int32_t height, uint32_t mouseX,
                        uint32_t mouseY, const Vector3& boxMin, const Vector3& boxMax) {
    return std::to_string(framesPerSecond) + " FPS\r\n" + std::to_string(width) + "x" +
           std::to_string(height) + " RES\r\n(" + std::to_string(mouseX) + ", " + std::to_string(mouseY) +
           ") CUR\r\n" + toText(boxMin) + "\r\n" + toText(boxMax) + " MAP";
}

void drawHeadsUpText(const std::string& text, int32_t width, int32_t height, GLuint fontTexture) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setOrtho2D(width, height);
    glDisable(GL_DEPTH_TEST);
    drawText(text, Vector3(0, (float)height, 0), Vector3(10, 0, 0), Vector3(0, 10, 0));
}
