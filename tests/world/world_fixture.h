// tests/world/world_fixture.h — worlds for the world tests.
//
// The default 1024 x 1024 x 40 world takes a moment and 133 MB, so it is generated once per process and
// shared; small worlds replace it in the same globals. Every test builds its world through these helpers
// so that the sharing notices when the globals hold something else.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "world/exploration.h"
#include "world/grid.h"
#include "world/terrain.h"
#include "world/vision.h"

inline bool& defaultWorldCurrent() {
    static bool current = false;
    return current;
}

// The default world as generated: known world all unseen, visitGrid all zero.
inline void useDefaultWorld() {
    static std::vector<uint8_t> freshKnown;
    if (!defaultWorldCurrent()) {
        worldSizeX = 1024;
        worldSizeZ = 1024;
        worldHeight = 40;
        generateTerrain(14, 17, 25);
        freshKnown.assign(knownGrid.cells, knownGrid.cells + knownGrid.byteCount);
        defaultWorldCurrent() = true;
        return;
    }
    std::memcpy(knownGrid.cells, freshKnown.data(), knownGrid.byteCount);
    std::memset(visitGrid.cells, 0, visitGrid.byteCount);
}

// The default world explored as a new game explores it, before any unit's vision.
inline void useExploredDefaultWorld() {
    useDefaultWorld();
    floodReveal(Vector3(512, 24, 512), 4096);
    floodToFog(Vector3(512, 24, 512), 4096);
}

inline void useSmallWorld(int sizeX, int sizeZ, int height, int low = 14, int waterLevel = 17,
                          int high = 25) {
    defaultWorldCurrent() = false;
    worldSizeX = sizeX;
    worldSizeZ = sizeZ;
    worldHeight = height;
    generateTerrain(low, waterLevel, high);
}

// A small world whose whole interior is Air inside the solid ring.
inline void useOpenWorld(int sizeX, int sizeZ, int height) {
    useSmallWorld(sizeX, sizeZ, height);
    for (int x = 1; x <= sizeX; ++x)
        for (int z = 1; z <= sizeZ; ++z) std::memset(&blockAt(worldGrid, x, 1, z), Air, (size_t)height);
}

inline void ensureSightTree() {
    static bool built = false;
    if (!built) buildSightTree();
    built = true;
}

inline bool inInterior(int x, int y, int z) {
    return x >= 1 && x <= worldSizeX && y >= 1 && y <= worldHeight && z >= 1 && z <= worldSizeZ;
}

// Calls f(x, y, z) for every cell of the grids, ring included.
template <typename F> void forEachCell(F f) {
    for (int x = 0; x <= worldSizeX + 1; ++x)
        for (int z = 0; z <= worldSizeZ + 1; ++z)
            for (int y = 0; y <= worldHeight + 1; ++y) f(x, y, z);
}

// 64-bit FNV-1a over every byte of the grid, ring included: pins a whole grid in one number.
inline uint64_t checksum(const BlockGrid& grid) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < grid.byteCount; ++i) h = (h ^ grid.cells[i]) * 1099511628211ull;
    return h;
}

inline size_t nonZeroCount(const BlockGrid& grid) {
    size_t n = 0;
    for (size_t i = 0; i < grid.byteCount; ++i) n += grid.cells[i] != 0;
    return n;
}

// Cells whose known block is neither unseen nor the truth, seen air counting as Fog: zero once every
// vision has been removed again.
inline size_t cellsNotShowingTheTruth() {
    size_t wrong = 0;
    forEachCell([&](int x, int y, int z) {
        uint8_t known = blockAt(knownGrid, x, y, z), truth = blockAt(worldGrid, x, y, z);
        if (known == (inInterior(x, y, z) ? Border : Air)) return;
        if (known != (truth == Air ? (uint8_t)Fog : truth)) ++wrong;
    });
    return wrong;
}
