// units/unit_drawing.h — the unit bodies in the view box, and the selected units' portraits, command
// buttons and health bars in screen space.
#pragma once

#include <cstdint>

#include "geometry/vector3.h"
#include "units/unit.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Loads the camera and draws every unit whose current cell lies in viewMin..viewMax (world cells) as its
// body mesh, in view-box coordinates. A unit in the middle of a step at game time nowMs is drawn between
// its previous and its current cell; a selected one gets a cyan box 0.05 larger than its cells that
// moves with the body. Expects lighting and colour material on and texturing off.
void drawUnits(const Vector3& viewMin, const Vector3& viewMax, int32_t nowMs);

// The unit's wire box, 0.05 larger than its cells on every side, at view-box position p, in the
// current colour.
void drawUnitWireBox(const Unit& unit, const Vector3& p);

// Where the unit's body is drawn at game time nowMs: previousPosition to position over the step's
// time span, then position. World coordinates.
Vector3 drawnUnitPosition(const Unit& unit, int32_t nowMs);

// For the selected units in roster order, from the top-right corner leftwards: a 48 x 48 portrait from
// the bound texture with a 44 x 8 health bar under it, and, when any unit is selected, the five command
// buttons at the bottom-right. Expects the pixel projection, the face texture bound and texturing on;
// leaves texturing off.
void drawHudOverlay();
