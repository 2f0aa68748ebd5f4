// tests/world/known_world_fixture.h — small hand-filled known worlds for the world mesh tests.
#pragma once

#include <gtest/gtest.h>

#include "sim/grid.h"
#include "tests/sim/world_fixture.h"
#include "world/world_mesh.h"

// The world of the mesh tests: a known grid alone, the mesh builder reads nothing else.
inline World& knownTestWorld() {
    static World world = {};
    return world;
}

inline BlockGrid& testKnownGrid() { return knownTestWorld().knownGrid; }

// Sets every known cell of the box (x0, y0, z0)..(x1, y1, z1), both corners included, to `code`; in the
// test world unless another is named.
inline void fillKnown(World& world, int x0, int y0, int z0, int x1, int y1, int z1, uint8_t code) {
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            for (int z = z0; z <= z1; ++z) setKnown(world, x, y, z, code);
}

// `world` made anew at the given size with a known grid alone, all Air (ring included).
inline void makeKnownWorld(World& world, int sizeX, int sizeZ, int height) {
    world.sizeX = sizeX;
    world.sizeZ = sizeZ;
    world.height = height;
    createGrid(world.knownGrid, world, GridPages::Small);
    if (world.knownGrid.cells) fillKnown(world, 0, 0, 0, sizeX + 1, height + 1, sizeZ + 1, Air);
}

// The test world made anew at the given size.
inline void useKnownWorld(int sizeX, int sizeZ, int height) {
    makeKnownWorld(knownTestWorld(), sizeX, sizeZ, height);
}

// Frees the test world's known grid, leaving a world whose known grid is absent.
inline void releaseKnownWorld() { freeGrid(knownTestWorld().knownGrid); }

inline void fillKnown(int x0, int y0, int z0, int x1, int y1, int z1, uint8_t code) {
    fillKnown(knownTestWorld(), x0, y0, z0, x1, y1, z1, code);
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
