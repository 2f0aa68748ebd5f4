// world/fog_quads.h — the fog faces of a built world mesh as fewer, larger quads, for drawing only.
//
// The fog tile is flat (its texels differ by well under one percent of the picture they leave), so fog
// is drawn in one flat colour without texturing, and neighbouring fog faces that lie in one plane with
// the same normals (the same depth shade) draw the same pixels as one quad spanning them. The world
// mesh's records, vertices and indices are not touched: picking, the water animation and everything
// else keep reading them.
#pragma once

#include <cstdint>

#include "render/mesh.h"
#include "world/kept_buffer.h"
#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// Working memory of one merge, kept with the mesh's build scratch from build to build.
struct FogScratch {
    KeptBuffer shade;  // uint8_t per direction and cell of one plane across it: 1 + the depth level of the
                       // cell's mergeable fog face in that direction, 0 where none; all 0 between merges
    KeptBuffer faceAt; // int32_t per direction and cell of one plane: that face's number (read only where
                       // shade is set)
    KeptBuffer faces;  // per fog face: its FogFace, the quad filed at it, the faces listed by direction and
                       // the same lists ordered by plane
    KeptBuffer
        planeEnds;    // int32_t per direction and plane across it: where its faces end in the ordered list
    KeptBuffer quads; // the merged rectangles
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Rebuilds fogQuads from the last `fogFaces` faces of mesh.mesh, whose records are the trailing Fog
// records. `faceShades` holds, per face of the mesh, 1 + its depth level when its corners all sit at
// its cell's whole-numbered corners (none pulled by smoothing) and share one normal, else 0 (as
// emitFaces leaves them). Such faces are merged greedily with their neighbours in the same plane and
// direction with the same shade; every other face is copied as it is. A quad is drawn where the face it
// starts from (its first in its plane's grid order) stood among the fog faces, which keeps the blending
// order of overlapping fog layers close to that of the faces.
// Vertices keep their normals; texture coordinates are 0. `nx`, `ny`, `nz` are the box's sizes; the
// planes of the six directions merge in up to `parts` parts side by side, to the same result. On a
// failed allocation (`faults` may plan one; null in the game) fogQuads is left empty and false returned; with
// no fog faces it is empty.
bool buildFogQuads(const WorldMesh& mesh, int32_t fogFaces, const uint8_t* faceShades, FogScratch& scratch,
                   int nx, int ny, int nz, int parts, Mesh& fogQuads, AllocationFaults* faults);
