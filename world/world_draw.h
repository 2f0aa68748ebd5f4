// world/world_draw.h — the world mesh's two drawing passes and the flowing water.
#pragma once

#include <cstdint>

#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

// The fog tile of the terrain atlas as one colour: red, green and blue averaged with the texels' alpha as
// weights, and the mean alpha, so that a blended fog face leaves the same mean picture as the tile.
extern const uint8_t fogTileColour[4];

// The colour of unexplored space: a dark slate, lit like the ground, so that its shape still shows.
extern const uint8_t unexploredColour[4];

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Draws the unexplored (Border) faces as a backdrop, untextured in unexploredColour with the caller's
// lighting, then clears the depth buffer: explored ground, units and everything else drawn after show
// in front of it wherever they are, so unexplored space never hides them. Draw it first in a frame.
// Leaves the mesh's client arrays enabled; texturing and the current colour are as they were.
void drawWorldUnexplored(const WorldMesh& mesh);

// Draws the first opaqueFaceCount faces with the caller's texture, lighting and blend set-up, depth
// writes on. Leaves the vertex, normal and texture arrays enabled and pointing at the mesh for
// drawWorldTranslucent.
void drawWorldOpaque(const WorldMesh& mesh);

// Draws the faces after the opaque and unexplored groups (water, then fog unless hidden) blended and without
// depth writes, from the array state drawWorldOpaque left; no other vertex-array drawing may come between.
// The fog goes as the mesh's fogQuads when they were built (from its faces in the mesh when not), both
// untextured and unlit in fogTileColour; texturing, lighting and the current colour are as they were
// after.
// Disables the three client arrays afterwards.
void drawWorldTranslucent(const WorldMesh& mesh);

// The fog quads of a world mesh (WorldMesh::fogQuads) blended as the translucent pass draws them:
// untextured and unlit, in fogTileColour, both sides, pulled towards the eye by a polygon offset (they
// lie on the ground they shade), with the caller's blend and depth set-up; points the three client
// arrays, which it leaves enabled, at the quads. Texturing, lighting and the current colour are restored.
void drawFogQuads(const Mesh& quads);

// Slides the texture window of every Water face round a slow circle (one turn in 1600 * pi ms) from
// its water tile towards the tiles to its right and below; nothing else changes.
void animateWater(WorldMesh& mesh, int32_t gameMs);

// A number that changes exactly when animateWater's window at `gameMs` has moved into another whole
// texel of the atlas along either axis: with nearest-texel sampling the water looks the same between
// two changes, within a texel. It changes at most some 14 times a second.
int32_t waterAnimationStep(int32_t gameMs);

// The Water faces of the mesh: those between the unexplored group and the fog.
int32_t waterFaceCount(const WorldMesh& mesh);
