// tests/world/known_world_fixture.h — small hand-filled known worlds for the world mesh tests.
#pragma once

#include <gtest/gtest.h>

#include "tests/world/world_fixture.h"
#include "world/grid.h"
#include "world/world_mesh.h"

// The world of the mesh tests: a known grid alone, the mesh builder reads nothing else.
inline World& knownTestWorld() {
    static World world = {};
    return world;
}

// A known world of the given size, all Air (ring included), shown to the mesh build in place of
// whatever it read before; the tests fill it through knownGrid, the shown grid.
inline void useKnownWorld(int sizeX, int sizeZ, int height) {
    World& world = knownTestWorld();
    world.sizeX = sizeX;
    world.sizeZ = sizeZ;
    world.height = height;
    createGrid(world.knownGrid, world);
    showWorldToMesh(world);
}

// Frees the known world's grid, leaving the mesh build with a world whose known grid is absent.
inline void releaseKnownWorld() {
    World& world = knownTestWorld();
    freeGrid(world.knownGrid);
    showWorldToMesh(world);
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
        releaseKnownWorld();
    }
};
