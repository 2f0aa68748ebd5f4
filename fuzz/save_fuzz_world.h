// fuzz/save_fuzz_world.h — the true world the save fuzzer checks states against, and the seed game on
// it, shared by the target and the seed writer so that the seeds are states the check accepts.
//
// A 66 x 24 x 66 world, a little larger than the view box (a save of a smaller world cannot be the
// game's): stone up to layer 3, a stone block at (20, 4, 20) and a step at (12, 4, 10), air above.
#pragma once

#include <cstdint>
#include <vector>

#include "saves/save_file.h"
#include "sim/grid.h"
#include "tests/saves/save_fixture.h" // SaveRecord, and the codes of a loaded save

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Makes the world's three grids (known all unseen, no viewers) and fills the true one.
inline void makeFuzzWorld(World& world) {
    world = World{};
    world.sizeX = 66;
    world.sizeZ = 66;
    world.height = 24;
    for (BlockGrid* g : {&world.worldGrid, &world.knownGrid, &world.visitGrid})
        createGrid(*g, world, GridPages::Small);
    if (!world.visitGrid.cells) return;
    for (int x = 0; x <= world.sizeX + 1; x++)
        for (int z = 0; z <= world.sizeZ + 1; z++)
            for (int y = 0; y <= world.height + 1; y++)
                blockAt(world.worldGrid, x, y, z) = onRing(world, x, y, z) ? Border : y <= 3 ? Stone : Air;
    blockAt(world.worldGrid, 20, 4, 20) = Stone;
    blockAt(world.worldGrid, 12, 4, 10) = Stone;
}

inline WorldIdentity fuzzWorldIdentity(const World& world) {
    return WorldIdentity{world.sizeX, world.sizeZ, world.height, 14, 17, 25, worldChecksum(world.worldGrid)};
}

// A game on the fuzz world: a unit of side 0 patrolling up the step, one of side 1 standing, two
// commands queued, the view box at its lowest and a
// turned camera; the known world and the viewer counts hold what the units see straight down from
// their eyes (the part of their sight the check reads), the rest unseen.
inline SaveRecord fuzzSeedGame(const World& world, bool withUnits) {
    SaveRecord g;
    SavedState& s = g.state;
    s.world = fuzzWorldIdentity(world);
    s.savedAtSeconds = 1766590000;
    s.gameTimeMs = 65000;
    s.camera = Camera{{-32, 38, -32}, {32, 5, 32}, {0.6123724f, -0.5f, 0.6123724f},
                      {-0.7071068f, 0, 0.7071068f}, {0.3535534f, 0.8660254f, 0.3535534f}};
    s.viewOrigin = Vector3(1.5f, -19, 2.25f);
    s.viewMin = Vector3(1, 1, 2);
    s.tick = 1300;
    s.tickTimeMs = 65000;
    if (withUnits) {
        Unit walker{}, idle{};
        walker.boxSize = idle.boxSize = Cell(1, 2, 1);
        walker.waypoints[0] = Cell(10, 4, 10);
        walker.waypoints[1] = Cell(11, 4, 10);
        walker.waypoints[2] = Cell(12, 5, 10);
        walker.pathLast = 2;
        walker.waypointIndex = 1;
        walker.position = walker.waypoints[1];
        walker.previousPosition = walker.waypoints[0];
        walker.stepStartMs = 64800;
        walker.stepEndMs = 65400;
        walker.health = 90;
        walker.maxHealth = idle.maxHealth = 100;
        walker.patrolling = -1; // back and forth between where it set out and the top of the step
        walker.patrolEnds[0] = walker.waypoints[0];
        walker.patrolEnds[1] = walker.waypoints[2];
        idle.position = Cell(30, 4, 30);
        idle.health = 80;
        idle.side = 1;
        s.units = {walker, idle};
        s.selected = {-1, 0};
        s.commands = {{1301, 0, CommandKind::Move, {1}, Cell(30, 4, 33)},
                      {1302, 1, CommandKind::Stop, {2}, Cell{}}};
    }
    const size_t bytes = (size_t)saveGridBytes(s.world);
    g.knownCells.resize(bytes);
    g.visitCells.assign(bytes, 0);
    for (int x = 0; x <= world.sizeX + 1; x++)
        for (int z = 0; z <= world.sizeZ + 1; z++)
            for (int y = 0; y <= world.height + 1; y++)
                g.knownCells[cellOffset(world.worldGrid, x, y, z)] = unseenCode(world, x, y, z);
    for (const Unit& u : s.units)
        for (int dy = 0; dy < u.boxSize.y; dy++) {
            const ptrdiff_t at = cellOffset(world.worldGrid, u.position.x, u.position.y + dy, u.position.z);
            g.knownCells[at] = world.worldGrid.cells[at];
            g.visitCells[at]++;
        }
    return g;
}
