// tests/e2e/start_world.h — the game's start world generated again in the test, for where the start
// view shows its ground and units, and for walks a click can order.
#pragma once

#include "render/camera.h"
#include "sim/grid.h"
#include "sim/path_finding.h"
#include "sim/terrain.h"
#include "sim/unit.h"
#include "tests/e2e/start_view.h"

inline const Vector3 viewMin(480, 11, 480); // the view box at the start
inline const Vector3 unitOne(504, 18, 520); // where unit 1 stands at the start
inline const Vector3 unitTwo(520, 24, 504); // and unit 2

// The game's world, generated here the same way, for the ground heights and for what hides what.
inline World& ensureWorld() {
    static World world = {};
    if (world.worldGrid.cells) return world;
    world.sizeX = world.sizeZ = 1024;
    world.height = 40;
    generateTerrain(world, 14, 17, 25);
    return world;
}

// The top walkable cell of a world column.
inline int groundLayer(int x, int z) {
    const World& world = ensureWorld();
    for (int y = world.height; y >= 1; --y)
        if (cellWalkable(world, x, y, z)) return y;
    return -1;
}

// The window pixel of the middle of the top face of the block under world cell (x, y, z).
inline Pixel topFacePixel(int x, int y, int z) {
    return startViewPixel(Vector3(x + 0.5f, (float)y, z + 0.5f) - viewMin);
}
// The window pixel of a unit body standing in world cell (x, y, z): halfway up its first cell.
inline Pixel bodyPixel(const Vector3& cell) {
    return startViewPixel(cell + Vector3(0.5f, 1, 0.5f) - viewMin);
}

// True when nothing but air lies between the start camera and the middle of the top face of the block
// under world cell (x, y, z): a click there picks that block.
inline bool topFaceInSight(int x, int y, int z) {
    Camera c;
    initCamera(c);
    setCameraStartPose(c);
    const Vector3 face = Vector3(x + 0.5f, (float)y + 0.01f, z + 0.5f) - viewMin, ray = face - c.eye;
    const int steps = (int)(length(ray) * 20);
    for (int i = 0; i < steps; ++i) {
        Vector3 p = floorOf(c.eye + ray * ((float)i / steps)) + viewMin;
        if (p.x < viewMin.x || p.y < viewMin.y || p.z < viewMin.z) continue; // outside the drawn box
        if (blockAt(ensureWorld().worldGrid, (int)p.x, (int)p.y, (int)p.z) != Air) return false;
    }
    return true;
}

// A cell on open ground a short walk (3 to 10 steps) from `from` whose block a click can reach.
inline Vector3 walkTarget(const Vector3& from = unitOne) {
    const World& world = ensureWorld();
    PathSearch search = {};
    Unit one{};
    one.position = Cell((int)from.x, (int)from.y, (int)from.z);
    CellPath path{nullptr, -1};
    Vector3 found(-1, -1, -1);
    for (int d = 4; d <= 8 && found.x < 0; ++d)
        for (int dz : {d, -d, 0})
            for (int dx : {d, -d, 0}) {
                const int x = (int)from.x + dx, z = (int)from.z + dz, y = groundLayer(x, z);
                if (found.x >= 0 || y < 0 || !topFaceInSight(x, y, z)) continue;
                findPath(path, search, world, one, Cell(x, y, z));
                if (path.last >= 3 && path.last <= 10) found = Vector3((float)x, (float)y, (float)z);
            }
    freePath(path);
    releasePathTables(search);
    return found;
}
