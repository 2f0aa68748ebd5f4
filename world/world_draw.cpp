// world/world_draw.cpp — vertex-array drawing of the world mesh and the water animation.
#include "world/world_draw.h"

#include <GL/gl.h>
#include <cmath>

#include "sim/grid.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

const uint8_t fogTileColour[4] = {18, 22, 34, 112};

// ---------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------

const uint8_t unexploredColour[4] = {40, 44, 56, 255};

// The depth buffer is cleared after: the unexplored faces keep their own order among themselves, and
// nothing drawn later can be hidden behind them.
void drawWorldUnexplored(const WorldMesh& mesh) {
    if (mesh.unexploredFaceCount <= 0 || !enableMeshArrays(mesh.mesh)) return;
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(unexploredColour[0], unexploredColour[1], unexploredColour[2], unexploredColour[3]);
    glDrawElements(GL_TRIANGLES, 6 * mesh.unexploredFaceCount, GL_UNSIGNED_INT,
                   mesh.mesh.indices + 6 * mesh.opaqueFaceCount);
    glPopAttrib();
    glClear(GL_DEPTH_BUFFER_BIT);
}

void drawWorldOpaque(const WorldMesh& mesh) {
    if (enableMeshArrays(mesh.mesh) && mesh.opaqueFaceCount > 0)
        glDrawElements(GL_TRIANGLES, 6 * mesh.opaqueFaceCount, GL_UNSIGNED_INT, mesh.mesh.indices);
}

// Fog faces untextured in the fog tile's flat colour and unlit, so that every fogged face takes the same
// shade whatever way it faces. The faces lie on the ground they cover: the polygon offset brings them in
// front of it by a few steps of depth and no slope factor, so that nothing drawn a little above the
// ground (a unit's feet, the cursor box) falls under the shade; culling is off since a fog face looks
// away from the ground, towards the fog's cell.
static void drawFogFaces(const uint32_t* indices, int32_t indexCount) {
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, -16.0f);
    glColor4ub(fogTileColour[0], fogTileColour[1], fogTileColour[2], fogTileColour[3]);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, indices);
    glPopAttrib();
}

void drawFogQuads(const Mesh& quads) {
    if (enableMeshArrays(quads)) drawFogFaces(quads.indices, quads.indexHigh + 1);
}

void drawWorldTranslucent(const WorldMesh& mesh) {
    const Mesh& geometry = mesh.mesh;
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // The count of the mesh as built: with fog hidden only the water faces remain after the opaque ones.
    const bool fogAsQuads = mesh.fogQuads.indices != nullptr && mesh.fogFaceCount > 0;
    const int32_t first = 6 * (mesh.opaqueFaceCount + mesh.unexploredFaceCount);
    const int32_t end = (geometry.indexHigh + 1) - 6 * mesh.fogFaceCount;
    if (geometry.indices && end > first)
        glDrawElements(GL_TRIANGLES, end - first, GL_UNSIGNED_INT, geometry.indices + first);
    if (fogAsQuads)
        drawFogQuads(mesh.fogQuads);
    else if (geometry.indices && mesh.fogFaceCount > 0)
        drawFogFaces(geometry.indices + end, 6 * mesh.fogFaceCount);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    disableMeshArrays();
}

// ---------------------------------------------------------------------------------------------------
// Water
// ---------------------------------------------------------------------------------------------------

// The texels of a tile along each side: the terrain atlas is 256 texels wide and 16 tiles.
constexpr int32_t tileTexels = 16;

int32_t waterAnimationStep(int32_t gameMs) {
    const double a = (std::cos(gameMs / 800.0) + 1) / 2, b = (std::sin(gameMs / 800.0) + 1) / 2;
    return (int32_t)std::floor(a * tileTexels) * (tileTexels + 1) + (int32_t)std::floor(b * tileTexels);
}

int32_t waterFaceCount(const WorldMesh& mesh) {
    const int32_t faces = (mesh.mesh.indexHigh + 1) / 6;
    return faces - mesh.opaqueFaceCount - mesh.unexploredFaceCount - mesh.fogFaceCount;
}

void animateWater(WorldMesh& mesh, int32_t gameMs) {
    double a = (std::cos(gameMs / 800.0) + 1) / 2;
    double b = (std::sin(gameMs / 800.0) + 1) / 2;
    MeshVertex* vertices = mesh.mesh.vertices;
    int32_t r = 0;
    for (int32_t i = 0; i < mesh.faceRecordCount; ++i) {
        const FaceRecord& record = mesh.faceRecords[i];
        if (record.code != Water) {
            r += 4 * record.faceCount;
            continue;
        }
        double u = ((record.code % 16) + a) / 16;
        double v = 1 - ((record.code / 16) + b) / 16 - 1.0 / 16;
        const float us[4] = {(float)(u + 1.0 / 4096), (float)(u + 1.0 / 4096), (float)(u + 255.0 / 4096),
                             (float)(u + 255.0 / 4096)};
        const float vs[4] = {(float)(v + 1.0 / 4096), (float)(v + 255.0 / 4096), (float)(v + 255.0 / 4096),
                             (float)(v + 1.0 / 4096)};
        for (int32_t k = 0; k < record.faceCount; ++k, r += 4) {
            for (int c = 0; c < 4; ++c) {
                vertices[r + c].u = us[c];
                vertices[r + c].v = vs[c];
            }
        }
    }
}
