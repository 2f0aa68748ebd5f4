// units/picking.h — what lies under the mouse: the nearest unit and the nearest visible block face.
//
// Everything is in view-box coordinates under the current GL matrices, with the mouse in window pixels
// from the top-left of a window windowHeight pixels high. Each search starts from a far sentinel 100000 cells along every axis from the eye,
// so a search that finds nothing reports that point. The ray is a whole line through the eye: the
// nearest candidate on either side wins.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/vector3.h"
#include "render/camera.h"
#include "render/mesh.h"
#include "sim/unit.h"
#include "units/unit_meshes.h"
#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct TrianglePick {
    Vector3 point;         // where the mouse line meets the triangle, in the mesh's own coordinates
    int32_t triangleStart; // index-list position of the triangle's first index; -1 for none
};

struct UnitPick {
    Vector3 point; // view-box coordinates; (0, 0, 0) when no unit is hit
    int32_t unit;  // roster index; -1 for none
};

// Working storage of the triangle picks, kept by the caller from one frame to the next so that picking
// every frame allocates nothing.
struct PickScratch {
    std::vector<Vector3> projected; // window position of each vertex of the mesh being picked
};

struct BlockPick {
    Vector3 point; // the hit on the nearest face; eye + (100000, 100000, 100000) for none
    Vector3 cell;  // view-box cell of the block; (-1, -1, -1) for none
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The point of the current model space at window pixel (x, y) from the top-left and window depth
// (0 is the near plane), through the current viewport, modelview and projection.
Vector3 unprojectMouse(float x, float y, float depth, int32_t windowHeight);

// Resizes out to one entry per vertex of the mesh and fills it with each vertex's window position:
// (x, y from the top, depth 0..1). out keeps its storage between calls.
void projectMeshVertices(const Mesh& mesh, std::vector<Vector3>& out, int32_t windowHeight);

// The nearest triangle of the mesh under the mouse, either winding; a pointer exactly on a projected
// edge, or over a triangle of no projected area, misses it. The current modelview must be a rotation
// and a translation (the eye is found by inverting it that way). Ties keep the earlier triangle.
TrianglePick pickMeshTriangle(const Mesh& mesh, const Vector3& mouse, int32_t windowHeight, PickScratch& scratch);

// Loads the camera and tests the body (unitMeshes at its meshIndex) of every unit of the roster whose
// cell lies in viewMin..viewMax (world cells). The nearer hit to the eye wins; a tie keeps the lower
// roster index.
UnitPick pickUnit(const UnitRoster& roster, const UnitMeshes& unitMeshes, const Camera& camera,
                  const Vector3& viewMin, const Vector3& viewMax, const Vector3& mouse, int32_t windowHeight,
                  PickScratch& scratch);

// The block whose visible face is nearest to the camera's eye on the mouse line, Fog never counted,
// and unexplored (Border) blocks only where no other block's face lies on the line: they are drawn
// behind everything explored. Ties keep the earlier record and, within one, the earlier face. Expects
// the camera loaded.
BlockPick pickBlock(const WorldMesh& mesh, const Camera& camera, const Vector3& mouse, int32_t windowHeight);
