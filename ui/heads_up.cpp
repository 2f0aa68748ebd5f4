// ui/heads_up.cpp — the heads-up text, built anew each frame.
#include "ui/heads_up.h"

#include "render/projection.h"
#include "render/text.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

std::string headsUpText(int32_t framesPerSecond, int32_t width, int32_t height, uint32_t mouseX,
                        uint32_t mouseY, const Vector3& boxMin, const Vector3& boxMax, bool paused,
                        bool pointerOutside) {
    const std::string pointer =
        pointerOutside ? "-" : "(" + std::to_string(mouseX) + ", " + std::to_string(mouseY) + ")";
    const Vector3 firstInside(1, 1, 1); // the grid's cell that the player counts as 0
    return std::to_string(framesPerSecond) + " FPS\r\n" + std::to_string(width) + "x" +
           std::to_string(height) + " RES\r\n" + pointer + " CUR\r\n" + toText(boxMin - firstInside) +
           " MIN\r\n" + toText(boxMax - firstInside) + " MAX" + (paused ? "\r\nPaused" : "");
}

bool noticeShowing(int32_t givenAtMs, int32_t nowMs) {
    return (uint32_t)nowMs - (uint32_t)givenAtMs < (uint32_t)noticeShownMs;
}

// One translucent band per line, as long as the line and two pixels more, so that white glyphs stay
// readable on snow and sky; a line break is CR LF, CR or LF, as drawText counts them.
static void drawBacking(const std::string& text, int32_t height) {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glColor4ub(0, 0, 0, headsUpBackingAlpha);
    glBegin(GL_QUADS);
    float top = (float)height;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const float right = end > start ? (float)(10 * (end - start) + headsUpBackingMargin) : 0;
        if (right > 0) {
            glVertex3f(0, top, 0);
            glVertex3f(0, top - 10, 0);
            glVertex3f(right, top - 10, 0);
            glVertex3f(right, top, 0);
        }
        top -= 10;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    glEnd();
    glDisable(GL_BLEND);
}

// The text from `left` pixels at the top of the window, over its bands, in the pixel projection.
static void drawTopText(const std::string& text, int32_t left, int32_t width, int32_t height, GLuint fontTexture) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setOrtho2D(width, height);
    glDisable(GL_DEPTH_TEST);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glTranslatef((float)left, 0, 0);
    drawBacking(text, height);
    glColor4fv(colour);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    drawText(text, Vector3(0, (float)height, 0), Vector3(10, 0, 0), Vector3(0, 10, 0));
    glLoadIdentity();
}

void drawHeadsUpText(const std::string& text, int32_t width, int32_t height, GLuint fontTexture) {
    drawTopText(text, 0, width, height, fontTexture);
}

std::string stockText(int32_t earth, int32_t stone, int32_t wood) {
    return "Earth " + std::to_string(earth) + "  Stone " + std::to_string(stone) + "  Wood " + std::to_string(wood);
}

void drawTopLine(const std::string& text, int32_t width, int32_t height, GLuint fontTexture) {
    const int32_t left = (width - 10 * (int32_t)text.size()) / 2;
    drawTopText(text, left < 0 ? 0 : left, width, height, fontTexture);
}
