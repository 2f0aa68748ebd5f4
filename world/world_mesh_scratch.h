// world/world_mesh_scratch.h — the working memory a world mesh keeps for its next build.
#pragma once

#include <cstddef>

#include "world/fog_quads.h"
#include "world/kept_buffer.h"
#include "world/part_runner.h"
#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// A scan part's records, grown by the scan and kept for the next build.
struct PartRecords {
    FaceRecord* records; // owned
    size_t room;         // records that fit
};

struct WorldMeshScratch {
    KeptBuffer knownBox;   // the box's columns and their neighbours, decoded from the known world
    KeptBuffer masks;      // one face mask per box cell
    KeptBuffer points;     // the lattice of face corners
    KeptBuffer neighbours; // per lattice point, which of its neighbours carry geometry
    KeptBuffer sidePlanes; // one lattice plane per scan part after the first
    KeptBuffer faceShades; // one byte per face: EmitPart::faceShades
    PartRecords partRecords[maxParts];
    FogScratch fog;
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Frees everything and the record itself; null is allowed.
void freeWorldMeshScratch(WorldMeshScratch* scratch);
