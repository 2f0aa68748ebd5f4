// units/unit_meshes.cpp — the body mesh.
#include "units/unit_meshes.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

void constructUnitMeshes(UnitMeshes& unitMeshes) {
    for (Mesh& mesh : unitMeshes.meshes) constructMesh(mesh);
}

void destroyUnitMeshes(UnitMeshes& unitMeshes) {
    for (Mesh& mesh : unitMeshes.meshes) destroyMesh(mesh);
}

void setUpUnitMeshes(UnitMeshes& unitMeshes, UnitRoster& roster) {
    // Frees what an earlier set-up built, so the meshes must already have been constructed or set
    // up.
    destroyUnitMeshes(unitMeshes);
    Mesh& body = unitMeshes.meshes[0];
    buildCylinder(body, 0.4f, 0, 2, 8, 8);
    rotateMesh(body, Vector3(0, 0, 0), Vector3(1, 0, 0), 0, 1); // (x, y, z) -> (x, z, -y): upright
    // The axis moves to the middle of the cell, so the body spans 0.1 to 0.9 in x and z.
    translateMesh(body, Vector3(0.5f, 0, 0.5f));
    // Runs last so that the normals come from the final vertex positions.
    computeNormals(body);
    resizeRoster(roster, 0);
}
