// render/projection.cpp — perspective and pixel projections.
#include "render/projection.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

double verticalFieldOfView(int32_t width, int32_t height) {
    if (width > height) return 45;
    // tan 22.5 degrees: a window at least as tall as wide keeps a 45-degree horizontal field.
    return std::atan(0.4142135623730946 * height / width) * 360 / 3.14159265358979;
}

void setPerspective(int32_t width, int32_t height, float nearDistance, float farDistance) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(verticalFieldOfView(width, height), (double)width / height, nearDistance, farDistance);
}

void setOrtho2D(int32_t width, int32_t height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, width, 0, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
