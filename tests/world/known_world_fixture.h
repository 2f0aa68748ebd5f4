// tests/world/known_world_fixture.h — small hand-filled known worlds for the world mesh tests.
#pragma once

#include <gtest/gtest.h>

#include "tests/world/world_fixture.h"
#include "world/grid.h"
#include "world/world_mesh.h"

// A known world of the given size, all Air (ring included), in place of whatever the globals held; the
// other grids are left alone, the mesh builder reads knownGrid only.
inline void useKnownWorld(int sizeX, int sizeZ, int height) {
    defaultWorldCurrent() = false; // the shared default world no longer sits in the globals
    worldSizeX = sizeX;
    worldSizeZ = sizeZ;
    worldHeight = height;
    createGrid(knownGrid);
}

// Sets every cell of the box (x0, y0, z0)..(x1, y1, z1), both corners included, to `code`.
inline void fillKnown(int x0, int y0, int z0, int x1, int y1, int z1, uint8_t code) {
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            for (int z = z0; z <= z1; ++z) blockAt(knownGrid, x, y, z) = code;
}

// A 16 x 16 x 12 known world, all Air, and a world mesh with the start-up flags.
class SmallKnownWorld : public testing::Test {
  protected:
    WorldMesh mesh;

    void SetUp() override {
        useKnownWorld(16, 16, 12);
        constructWorldMesh(mesh);
    }
    void TearDown() override {
        destroyWorldMesh(mesh);
        freeGrid(knownGrid);
    }
};
