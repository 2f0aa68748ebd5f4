// render/boxes.h — the unit-cube primitives every marker is made of; callers stretch them with glScalef.
#pragma once

#include "geometry/vector3.h"

// The 12 edges of the cube from corner to corner + (1, 1, 1), as smoothed, blended lines. Leaves
// GL_BLEND and GL_LINE_SMOOTH disabled whatever they were before.
void drawWireBox(const Vector3& corner);

// The 6 faces of the same cube, inside faces included. Leaves GL_CULL_FACE enabled.
void drawSolidBox(const Vector3& corner);
