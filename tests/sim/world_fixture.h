// tests/sim/world_fixture.h — worlds for the world tests.
//
// The default 1024 x 1024 x 40 world takes a moment and 44 MB or more, so it is generated once per process
// and shared; useDefaultWorld hands it out with its known and visit grids as generated. Small worlds are made
// into a World the caller names, or into the one kept here for tests that need a single world.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/exploration.h"
#include "sim/grid.h"
#include "sim/terrain.h"
#include "sim/vision.h"

// The default world as generated: known world all unseen, visitGrid all zero.
inline World& useDefaultWorld() {
    static World world = {};
    if (!world.worldGrid.cells) {
        world.sizeX = 1024;
        world.sizeZ = 1024;
        world.height = 40;
        generateTerrain(world, 14, 17, 25);
    } else {
        createGrid(world.knownGrid, world, GridPages::Small); // all unseen
        std::memset(world.visitGrid.cells, 0, world.visitGrid.byteCount);
    }
    return world;
}

// The default world explored as a new game explores it, before any unit's vision.
inline World& useExploredDefaultWorld() {
    World& world = useDefaultWorld();
    floodReveal(world, Cell(512, 24, 512), 4096);
    floodToFog(world, Cell(512, 24, 512), 4096);
    return world;
}

// Generates a world of the given size into `world`, replacing what it held.
inline World& makeSmallWorld(World& world, int sizeX, int sizeZ, int height, int low = 14,
                             int waterLevel = 17, int high = 25) {
    world.sizeX = sizeX;
    world.sizeZ = sizeZ;
    world.height = height;
    generateTerrain(world, low, waterLevel, high);
    return world;
}

// The small world kept here.
inline World& keptSmallWorld() {
    static World world = {};
    return world;
}

inline World& useSmallWorld(int sizeX, int sizeZ, int height, int low = 14, int waterLevel = 17,
                            int high = 25) {
    return makeSmallWorld(keptSmallWorld(), sizeX, sizeZ, height, low, waterLevel, high);
}

// A small world whose whole interior is Air inside the solid ring.
inline World& makeOpenWorld(World& world, int sizeX, int sizeZ, int height) {
    makeSmallWorld(world, sizeX, sizeZ, height);
    for (int x = 1; x <= sizeX; ++x)
        for (int z = 1; z <= sizeZ; ++z) std::memset(&blockAt(world.worldGrid, x, 1, z), Air, (size_t)height);
    return world;
}

inline World& useOpenWorld(int sizeX, int sizeZ, int height) {
    return makeOpenWorld(keptSmallWorld(), sizeX, sizeZ, height);
}

// The sight tree, built once per process.
inline SightTree& ensureSightTree() {
    static SightTree tree = {};
    if (tree.walkOrder.empty()) buildSightTree(tree);
    return tree;
}

inline bool inInterior(const World& world, int x, int y, int z) {
    return x >= 1 && x <= world.sizeX && y >= 1 && y <= world.height && z >= 1 && z <= world.sizeZ;
}

// Calls f(x, y, z) for every cell of the world's grids, ring included.
template <typename F> void forEachCell(const World& world, F f) {
    for (int x = 0; x <= world.sizeX + 1; ++x)
        for (int z = 0; z <= world.sizeZ + 1; ++z)
            for (int y = 0; y <= world.height + 1; ++y) f(x, y, z);
}

// 64-bit FNV-1a over the bytes: pins a whole grid in one number.
inline uint64_t checksum(const uint8_t* bytes, size_t count) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < count; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// Every byte of the grid as stored, ring included.
inline uint64_t checksum(const BlockGrid& grid) { return checksum(grid.cells, grid.byteCount); }

// The known world's codes, decoded from the grid's stored form, laid out like the grid.
inline std::vector<uint8_t> knownCodes(const World& world) {
    std::vector<uint8_t> codes(world.knownGrid.byteCount);
    readKnownColumns(world, 0, world.sizeX + 1, 0, world.sizeZ + 1, codes.data());
    return codes;
}

inline uint64_t knownChecksum(const World& world) {
    const std::vector<uint8_t> codes = knownCodes(world);
    return checksum(codes.data(), codes.size());
}

inline size_t countKnown(const World& world, uint8_t code) {
    size_t n = 0;
    for (uint8_t c : knownCodes(world)) n += c == code;
    return n;
}

inline size_t nonZeroCount(const BlockGrid& grid) {
    size_t n = 0;
    for (size_t i = 0; i < grid.byteCount; ++i) n += grid.cells[i] != 0;
    return n;
}

// Cells whose known block is neither unseen nor the truth, seen air counting as Fog: zero once every
// vision has been removed again.
inline size_t cellsNotShowingTheTruth(const World& world) {
    size_t wrong = 0;
    forEachCell(world, [&](int x, int y, int z) {
        uint8_t known = knownAt(world, x, y, z), truth = blockAt(world.worldGrid, x, y, z);
        if (known == (inInterior(world, x, y, z) ? Border : Air)) return;
        if (known != (truth == Air ? (uint8_t)Fog : truth)) ++wrong;
    });
    return wrong;
}
