// units/unit_drawing.h — the unit bodies in the view box with their selection boxes.
#pragma once

#include <cstdint>

#include "geometry/vector3.h"
#include "render/camera.h"
#include "sim/unit.h"
#include "units/selection.h"
#include "units/unit_meshes.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Loads the camera and draws every unit of the roster whose current cell lies in viewMin..viewMax
// (world cells) as its body mesh (unitMeshes at its meshIndex), in view-box coordinates. A unit in the
// middle of a step at game time nowMs is drawn between its previous and its current cell; a selected
// one gets a cyan box 0.05 larger than its cells that moves with the body. Expects lighting and colour
// material on and texturing off.
void drawUnits(const UnitRoster& roster, const Selection& selection, const UnitMeshes& unitMeshes,
               const Camera& camera, const Vector3& viewMin, const Vector3& viewMax, int32_t nowMs);

// The unit's wire box, 0.05 larger than its cells on every side, at view-box position p, in the
// current colour.
void drawUnitWireBox(const Unit& unit, const Vector3& p);

// Where the unit's body is drawn at game time nowMs: previousPosition to position over the step's
// time span, then position. World coordinates.
Vector3 drawnUnitPosition(const Unit& unit, int32_t nowMs);
