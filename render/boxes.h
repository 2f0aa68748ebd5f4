// render/boxes.h — the unit-cube primitives every marker is made of; callers stretch them with glScalef.
#pragma once

#include "geometry/vector3.h"

// The 12 edges of the cube from corner to corner + (1, 1, 1), as smoothed, blended lines. Leaves
// GL_BLEND and GL_LINE_SMOOTH disabled whatever they were before.
void drawWireBox(const Vector3& corner);

// The 6 faces of the same cube, inside faces included. Leaves GL_CULL_FACE enabled.
void drawSolidBox(const Vector3& corner);

// Multiplies the modelview so that the unit cube at corner becomes the box from corner - 0.05 to
// corner + size + 0.05: the margin every unit marker keeps around the unit's cells.
void stretchUnitCube(const Vector3& corner, const Vector3& size);
