// world/world_draw.h — the world mesh's two drawing passes and the flowing water.
#pragma once

#include <cstdint>

#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Draws the first opaqueFaceCount faces with the caller's texture, lighting and blend set-up, depth
// writes on. Leaves the vertex, normal and texture arrays enabled and pointing at the mesh for
// drawWorldTranslucent.
void drawWorldOpaque(const WorldMesh& mesh);

// Draws the faces after the opaque group (water, then fog unless hidden) blended and without depth
// writes, from the array state drawWorldOpaque left; no other vertex-array drawing may come between.
// Disables the three client arrays afterwards.
void drawWorldTranslucent(const WorldMesh& mesh);

// Slides the texture window of every Water face round a slow circle (one turn in 1600 * pi ms) from
// its water tile towards the tiles to its right and below; nothing else changes.
void animateWater(WorldMesh& mesh, int32_t gameMs);
