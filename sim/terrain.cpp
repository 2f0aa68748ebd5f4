// sim/terrain.cpp — terrain generation.
#include "sim/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "sim/core_count.h"
#include "sim/grid.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

namespace {

// The trigonometric terms of one axis, indexed by the column coordinate 0..size+1. Every entry is the
// very double that the column formula would compute inline, so the tables change no bit of the world.
// The generator is the one part of the simulation in floating point: every machine must make the same
// world from it, which the true world's checksum, kept in every save and replay, guards.
struct AxisTerms {
    std::vector<double> sin16; // sin(c / 16): the x hill term
    std::vector<double> sin6;  // sin(c / 6): the z hill term and a pocket factor
    std::vector<double> cos6;
    std::vector<double> sin12;
    std::vector<double> cos12;
    std::vector<double> cos4; // cos(c / 4): the tree wave
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

AxisTerms axisTerms(int size) {
    AxisTerms t;
    for (std::vector<double>* v : {&t.sin16, &t.sin6, &t.cos6, &t.sin12, &t.cos12, &t.cos4})
        v->resize((size_t)size + 2);
    for (int c = 0; c <= size + 1; ++c) {
        t.sin16[c] = std::sin(c / 16.0);
        t.sin6[c] = std::sin(c / 6.0);
        t.cos6[c] = std::cos(c / 6.0);
        t.sin12[c] = std::sin(c / 12.0);
        t.cos12[c] = std::cos(c / 12.0);
        t.cos4[c] = std::cos(c / 4.0);
    }
    return t;
}

// Writes one level of a column; levels outside 1..height are not part of the column and are dropped.
inline void putLevel(uint8_t* column, int y, int height, uint8_t code) {
    if (y >= 1 && y <= height) column[y] = code;
}

bool worldSizeUsable(const World& world) {
    for (int32_t size : {world.sizeX, world.sizeZ, world.height})
        if (size < 0 || size > maxWorldSize) return false;
    return true;
}

// What every slab reads: the arguments and the per-axis tables.
struct TerrainJob {
    World* world;
    int32_t low, waterLevel;
    double span; // high − low, in double: no int overflow for any arguments
    AxisTerms ax, az;
};

// Surface, tree, layers, water and pocket of column (x, z), in that order: a tree's leaves go into its
// side columns, and a side column visited later writes only its own surface and below (it is at most one
// level higher, the leaves start two above the tree's ground), so the leaves survive.
void fillColumn(BlockGrid& worldGrid, int x, int z, int height, int h, int32_t low, int32_t waterLevel,
                bool tree, int pocket) {
    uint8_t* column = worldGrid.cells + cellOffset(worldGrid, x, 0, z);
    if (h < waterLevel) {
        putLevel(column, h, height, Earth);
    } else if (tree) {
        putLevel(column, h, height, Earth);
        for (int y = h + 1; y <= h + 3; ++y) putLevel(column, y, height, Trunk);
        for (int y = h + 2; y <= h + 3; ++y) {
            putLevel(column + worldGrid.strideZ, y, height, Leaves);
            putLevel(column + worldGrid.strideX, y, height, Leaves);
            putLevel(column - worldGrid.strideZ, y, height, Leaves);
            putLevel(column - worldGrid.strideX, y, height, Leaves);
        }
        putLevel(column, h + 4, height, Leaves);
    } else {
        putLevel(column, h, height, Grass);
    }

    for (int y = h - 1; y >= h - 3; --y) putLevel(column, y, height, Earth);
    int stoneTop = std::min(h - 4, height);
    if (stoneTop >= 1) std::memset(column + 1, Stone, (size_t)stoneTop);

    // Fills down from the water level to the first non-empty cell: only lake columns get water.
    for (int y = std::min(waterLevel, height); y >= std::max(low, 1); --y) {
        if (column[y] != Air) break;
        column[y] = Water;
    }

    for (int y = 6 - pocket; y <= 5 + pocket; ++y) putLevel(column, y, height, Air);

    column[0] = Border;
    column[height + 1] = Border;
}

// The columns of x planes first..last, the side walls of those planes (and the whole x = 0 or
// x = sizeX + 1 plane when the slab ends there). Writes nothing outside
// planes first − 1..last + 1, and into planes first − 1 and last + 1 only leaves of a tree on the
// slab's edge plane, which slab boundaries never allow (see terrainSlabs).
//
// The pocket term sin²(x/12 − z/6) + sin²(z/12 − x/6) is formed with the angle-difference identity from
// per-axis tables; it differs from the direct form in the last bits only. Every pocket radius and the
// q ≥ 0 test are decided with a margin of at least 3e-7 over the default world (checked against the
// direct form column by column), so the world comes out the same to the byte, two sines cheaper per column.
void fillSlab(const TerrainJob& job, int first, int last) {
    World& world = *job.world;
    BlockGrid& worldGrid = world.worldGrid;
    const int sizeX = world.sizeX, sizeZ = world.sizeZ, height = world.height;
    const AxisTerms &ax = job.ax, &az = job.az;

    for (int x = first; x <= last; ++x) {
        for (int z = 1; z <= sizeZ; ++z) {
            double level = std::floor(job.low + job.span * (ax.sin16[x] + az.sin6[z] + 2) / 4);
            // Beyond 8 levels past either end every write of the column is dropped alike, so the clamp
            // changes nothing but keeps the conversion to int defined.
            int h = (int)std::clamp(level, -8.0, height + 8.0);
            bool tree = x % 3 == 0 && z % 3 == 0 && std::fabs(ax.cos4[x] + az.cos4[z]) > 1.25;

            double sinU = ax.sin12[x] * az.cos6[z] - ax.cos12[x] * az.sin6[z]; // sin(x/12 − z/6)
            double sinW = az.sin12[z] * ax.cos6[x] - az.cos12[z] * ax.sin6[x]; // sin(z/12 − x/6)
            double q = 1.5 - sinU * sinU - sinW * sinW;
            int pocket = q >= 0 ? (int)std::nearbyint(3 * std::sqrt(q)) : 0;

            fillColumn(worldGrid, x, z, height, h, job.low, job.waterLevel, tree, pocket);
        }
    }

    // Side walls: the z = 0 and z = sizeZ + 1 columns of every x, then the whole x = 0 and x = sizeX + 1
    // planes. This also overwrites the leaves that trees next to the wall put into the ring. No column
    // writes into another slab, so walls written per slab are the walls written after all columns.
    for (int x = first; x <= last; ++x) {
        std::memset(worldGrid.cells + cellOffset(worldGrid, x, 0, 0), Border, (size_t)height + 2);
        std::memset(worldGrid.cells + cellOffset(worldGrid, x, 0, sizeZ + 1), Border, (size_t)height + 2);
    }
    if (first == 1) std::memset(worldGrid.cells, Border, (size_t)worldGrid.strideX);
    if (last == sizeX)
        std::memset(worldGrid.cells + cellOffset(worldGrid, sizeX + 1, 0, 0), Border,
                    (size_t)worldGrid.strideX);
}

// Cuts planes 1..sizeX into at most `slabs` runs of about equal length. A tree stands only on planes
// x ≡ 0 (mod 3) and writes leaves into planes x − 1 and x + 1 alone, so a boundary after a plane
// x ≡ 1 (mod 3) has no tree on either side of it: no slab writes into another, and each slab's columns
// meet exactly the neighbours they meet in one pass over all of them. Returns the last plane of each slab.
std::vector<int> terrainSlabs(int sizeX, int slabs) {
    std::vector<int> lastPlanes;
    int previous = 0;
    for (int k = 1; k < slabs; ++k) {
        int end = (int)((int64_t)sizeX * k / slabs);
        end -= ((end % 3) + 2) % 3; // down to the nearest plane ≡ 1 (mod 3)
        if (end > previous && end < sizeX) lastPlanes.push_back(previous = end);
    }
    if (sizeX >= 1) lastPlanes.push_back(sizeX);
    return lastPlanes;
}

} // namespace

void generateTerrainInSlabs(World& world, int32_t low, int32_t waterLevel, int32_t high, int slabs) {
    if (!worldSizeUsable(world)) {
        freeWorld(world);
        return;
    }
    createGrid(world.worldGrid, world, GridPages::Huge);
    createGrid(world.knownGrid, world, GridPages::Small); // zero: all unseen, see knownAt
    createGrid(world.visitGrid, world, GridPages::Small);
    world.knownSum = world.viewerSum = 0; // both grids zero
    world.changeSum = 0;                  // the world as generated
    if (!world.worldGrid.cells || !world.knownGrid.cells || !world.visitGrid.cells) {
        freeWorld(world);
        return;
    }

    const TerrainJob job = {
        &world, low, waterLevel, (double)high - low, axisTerms(world.sizeX), axisTerms(world.sizeZ)};
    const std::vector<int> lastPlanes = terrainSlabs(world.sizeX, std::max(slabs, 1));
    if (lastPlanes.empty()) { // no interior plane: only the two x planes of the ring
        std::memset(world.worldGrid.cells, Border, world.worldGrid.byteCount);
        return;
    }
    std::vector<std::thread> helpers;
    std::vector<size_t> leftOver; // slabs whose thread could not be started
    for (size_t k = 1; k < lastPlanes.size(); ++k) {
        try {
            helpers.emplace_back(fillSlab, std::cref(job), lastPlanes[k - 1] + 1, lastPlanes[k]);
        } catch (const std::system_error&) {
            leftOver.push_back(k);
        }
    }
    fillSlab(job, 1, lastPlanes[0]);
    for (size_t k : leftOver) fillSlab(job, lastPlanes[k - 1] + 1, lastPlanes[k]);
    for (std::thread& t : helpers) t.join();
}

void generateTerrain(World& world, int32_t low, int32_t waterLevel, int32_t high) {
    generateTerrainInSlabs(world, low, waterLevel, high, usableCoreCount());
}
