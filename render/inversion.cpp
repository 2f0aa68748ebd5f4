// render/inversion.cpp — one quad under the XOR logic operation.
#include "render/inversion.h"

#include <GL/gl.h>

void invertScreen(int32_t width, int32_t height) {
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(width, 0);
    glVertex2i(width, height);
    glVertex2i(0, height);
    glEnd();
    glDisable(GL_COLOR_LOGIC_OP);
}
