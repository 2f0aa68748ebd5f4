// units/unit_meshes.h — the meshes units are drawn and picked with.
#pragma once

#include "render/mesh.h"
#include "sim/unit.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// The meshes units are drawn and picked with, indexed by a unit's meshIndex. Owned by the game record
// beside the roster; built by setUpUnitMeshes.
struct UnitMeshes {
    Mesh meshes[unitMeshCount]; // owned; each empty until built
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Every unit mesh empty, nothing owned.
void constructUnitMeshes(UnitMeshes& unitMeshes);

// Frees every unit mesh and leaves them as constructUnitMeshes does.
void destroyUnitMeshes(UnitMeshes& unitMeshes);

// Builds the body, mesh 0 (an upright cylinder of radius 0.4 and height 2 centred on the footprint of
// the cell whose corner is the origin, with normals), and empties the roster to slot 0 alone.
void setUpUnitMeshes(UnitMeshes& unitMeshes, UnitRoster& roster);
