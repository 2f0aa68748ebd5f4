// tests/sim/unit_world_fixture.h — small hand-built worlds and units standing in them.
#pragma once

#include <cstdint>

#include "sim/grid.h"
#include "sim/unit.h"
#include "tests/sim/world_fixture.h"
#include "units/unit_meshes.h"

// Sets every cell of the world's worldGrid in the box (x0, y0, z0)..(x1, y1, z1), both corners
// included, to `code`.
inline void fillWorld(World& world, int x0, int y0, int z0, int x1, int y1, int z1, uint8_t code) {
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            for (int z = z0; z <= z1; ++z) blockAt(world.worldGrid, x, y, z) = code;
}

// fillWorld in the kept small world, where the flat and corridor worlds are made.
inline void fillWorld(int x0, int y0, int z0, int x1, int y1, int z1, uint8_t code) {
    fillWorld(keptSmallWorld(), x0, y0, z0, x1, y1, z1, code);
}

// An open world whose layers 1..floorTop are Stone: the walkable ground is layer floorTop + 1.
inline World& makeFlatWorld(World& world, int sizeX, int sizeZ, int height, int floorTop) {
    makeOpenWorld(world, sizeX, sizeZ, height);
    fillWorld(world, 1, 1, 1, sizeX, floorTop, sizeZ, Stone);
    return world;
}

inline World& useFlatWorld(int sizeX, int sizeZ, int height, int floorTop) {
    return makeFlatWorld(keptSmallWorld(), sizeX, sizeZ, height, floorTop);
}

// A roster owned by one test: empty at first, freed when the test ends.
struct OwnedRoster : UnitRoster {
    OwnedRoster() : UnitRoster{nullptr, -1} {}
    OwnedRoster(const OwnedRoster&) = delete;
    OwnedRoster& operator=(const OwnedRoster&) = delete;
    ~OwnedRoster() { resizeRoster(*this, -1); }
};

// Unit meshes owned by one test: empty at first, freed when the test ends.
struct OwnedUnitMeshes : UnitMeshes {
    OwnedUnitMeshes() { constructUnitMeshes(*this); }
    OwnedUnitMeshes(const OwnedUnitMeshes&) = delete;
    OwnedUnitMeshes& operator=(const OwnedUnitMeshes&) = delete;
    ~OwnedUnitMeshes() { destroyUnitMeshes(*this); }
};

// A roster of units 1..count, all idle at the origin with the game's box size and health.
inline void useUnits(UnitRoster& roster, int count) {
    resizeRoster(roster, count);
    for (int i = 1; i <= count; ++i) {
        roster.slots[i].boxSize = Cell(1, 2, 1);
        roster.slots[i].maxHealth = 100;
        roster.slots[i].health = 100;
    }
}

inline Unit unitAt(const Cell& position) {
    Unit unit{};
    unit.position = position;
    unit.boxSize = Cell(1, 2, 1);
    return unit;
}

// A 64 x 64 x 6 world whose only ground, layer 2, is one corridor winding along x through 32 rows:
// walls two cells high at every even z leave a gap at x = 64 and x = 1 by turns. The walk from
// corridorStart to corridorEnd takes about 2,080 moves, more than a unit's waypoints hold.
constexpr int corridorLayer = 2;
inline Cell corridorStart() { return Cell(1, corridorLayer, 1); }
inline Cell corridorEnd() { return Cell(1, corridorLayer, 63); }
inline World& useCorridorWorld() {
    World& world = useFlatWorld(64, 64, 6, corridorLayer - 1);
    for (int z = 2; z <= 62; z += 2) {
        fillWorld(world, 1, corridorLayer, z, 64, corridorLayer + 1, z, Stone);
        const int gap = (z / 2) % 2 ? 64 : 1;
        fillWorld(world, gap, corridorLayer, z, gap, corridorLayer + 1, z, Air);
    }
    return world;
}
