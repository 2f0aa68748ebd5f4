// app/gl_state.cpp — fixed GL state of a new context.
#include "app/gl_state.h"

#include <GL/gl.h>

void setFixedGlState() {
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glClearColor(0.1f, 0.3f, 0.6f, 0.0f);
}
