// Moves of an eye through its seen set against the full remove and add they stand for: whole grids and
// sums compared after every step of seeded random walks over small worlds with caves and obstacles, and
// the units' steps with and without their seen sets.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "sim/grid.h"
#include "sim/movement.h"
#include "sim/unit.h"
#include "sim/vision.h"
#include "tests/sim/world_fixture.h"

namespace {

// Terrain of the given size, then cave spheres carved out of it and stone, leaves and water scattered
// through its interior, all from `seed`: the same seed gives the same world. The terrain's levels are
// scaled to the height.
void makeCaveWorld(World& world, int size, int height, uint32_t seed) {
    makeSmallWorld(world, size, size, height, height * 14 / 40, height * 17 / 40, height * 25 / 40);
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int k = 0; k < 12; ++k) {
        const int cx = pick(1, size), cy = pick(2, height - 1), cz = pick(1, size), r = pick(2, 5);
        forEachCell(world, [&](int x, int y, int z) {
            if (inInterior(world, x, y, z) &&
                (x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz) <= r * r)
                blockAt(world.worldGrid, x, y, z) = Air;
        });
    }
    const uint8_t scattered[] = {Stone, Stone, Leaves, Water, Trunk};
    for (int k = 0; k < size * size * height / 40; ++k)
        blockAt(world.worldGrid, pick(1, size), pick(1, height), pick(1, size)) = scattered[pick(0, 4)];
}

bool sameState(const World& a, const World& b) {
    return std::memcmp(a.visitGrid.cells, b.visitGrid.cells, a.visitGrid.byteCount) == 0 &&
           std::memcmp(a.knownGrid.cells, b.knownGrid.cells, a.knownGrid.byteCount) == 0 &&
           a.knownSum == b.knownSum && a.viewerSum == b.viewerSum;
}

struct WalkCase {
    const char* name;
    int size, height;
    uint32_t seed;
    float radius;
    int crowd; // extra viewers added at one cell first: with 255, two eyes more wrap the counts to 1,
               // and one leaving turns air to fog that the others see
};

} // namespace

// Three eyes take random steps, each one cell in any of the 26 directions (up, down and diagonal
// included), now and then a standing step or a jump; an eye may end on the ring or in rock. The move
// must leave both grids and both sums exactly as the remove and add do, after every step.
TEST(VisionMove, RandomWalksMatchRemoveThenAdd) {
    SightTree& tree = ensureSightTree();
    const WalkCase cases[] = {
        {"caves, radius 20", 40, 32, 7, 20, 0},
        {"caves, radius 6", 30, 24, 11, 6, 0},
        {"caves, radius 0.5", 16, 16, 3, 0.5f, 0},
        {"wrapping counts", 32, 32, 19, 12, 255},
        {"caves taller than a column word", 20, 90, 13, 20, 0},
    };
    for (const WalkCase& c : cases) {
        World full = {}, moved = {};
        makeCaveWorld(full, c.size, c.height, c.seed);
        makeCaveWorld(moved, c.size, c.height, c.seed);
        const Cell crowdEye(c.size / 2, c.height / 2, c.size / 2);
        for (int k = 0; k < c.crowd; ++k) {
            visionAdd(full, tree, sightRoot, crowdEye, c.radius);
            visionAdd(moved, tree, sightRoot, crowdEye, c.radius);
        }
        std::mt19937 random(c.seed * 31 + 1);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        std::vector<Cell> eyes;
        std::unique_ptr<SeenSet[]> seen(new SeenSet[4]{});
        for (int k = 0; k < 3; ++k) {
            eyes.push_back(Cell(pick(1, c.size), pick(c.height / 2, c.height), pick(1, c.size)));
            visionAdd(full, tree, sightRoot, eyes[k], c.radius);
            visionAdd(moved, tree, sightRoot, eyes[k], c.radius);
        }
        int faults = 0;
        for (int step = 0; step < 300 && faults < 3; ++step) {
            const int k = pick(0, 2);
            const int kind = pick(0, 19);
            const int reach = kind == 0 ? 6 : kind == 1 ? 0 : 1;
            Cell to = eyes[k] + Cell(pick(-reach, reach), pick(-reach, reach), pick(-reach, reach));
            to = Cell(std::clamp(to.x, 0, c.size + 1), std::clamp(to.y, 0, c.height + 1),
                      std::clamp(to.z, 0, c.size + 1));
            visionRemove(full, tree, sightRoot, eyes[k], c.radius);
            visionAdd(full, tree, sightRoot, to, c.radius);
            visionMove(moved, tree, seen[k], seen[3], eyes[k], to, c.radius);
            if (!sameState(full, moved))
                ADD_FAILURE() << c.name << ": step " << step << " of eye " << k << " from " << toText(eyes[k])
                              << " to " << toText(to) << " (" << ++faults << ")";
            eyes[k] = to;
        }
        freeWorld(full);
        freeWorld(moved);
    }
}

// Eyes that walk over the ground of a world wide enough that their whole sight lies inside it, as
// units' eyes do, so that their moves scan the two eyes' columns without edge checks: steps of one
// column in any of the eight directions, each eye two cells above its column's highest solid cell, so
// that a step climbs or drops with the ground (and far, where stones float). Both grids and sums after
// every step must be those of the remove and add.
TEST(VisionMove, WalksOverTheGroundFarFromTheEdgesMatchRemoveThenAdd) {
    SightTree& tree = ensureSightTree();
    const int size = 80, height = 32;
    World full = {}, moved = {};
    makeCaveWorld(full, size, height, 37);
    makeCaveWorld(moved, size, height, 37);
    auto eyeAbove = [&](int x, int z) {
        int y = height;
        while (y > 1 && !isSolid(blockAt(full.worldGrid, x, y - 1, z))) --y;
        return Cell(x, std::min(y + 1, height), z);
    };
    std::mt19937 random(43);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<Cell> eyes;
    std::unique_ptr<SeenSet[]> seen(new SeenSet[4]{});
    for (int k = 0; k < 3; ++k) {
        eyes.push_back(eyeAbove(pick(30, 50), pick(30, 50)));
        visionAdd(full, tree, sightRoot, eyes[k], 20);
        visionAdd(moved, tree, sightRoot, eyes[k], 20);
    }
    int faults = 0;
    for (int step = 0; step < 400 && faults < 3; ++step) {
        const int k = pick(0, 2);
        const Cell to = eyeAbove(std::clamp(eyes[k].x + pick(-1, 1), 22, size - 21),
                                 std::clamp(eyes[k].z + pick(-1, 1), 22, size - 21));
        visionRemove(full, tree, sightRoot, eyes[k], 20);
        visionAdd(full, tree, sightRoot, to, 20);
        visionMove(moved, tree, seen[k], seen[3], eyes[k], to, 20);
        if (!sameState(full, moved))
            ADD_FAILURE() << "step " << step << " of eye " << k << " from " << toText(eyes[k]) << " to "
                          << toText(to) << " (" << ++faults << ")";
        eyes[k] = to;
    }
    freeWorld(full);
    freeWorld(moved);
}

// The set follows its eye: a move from a cell other than the one it was seen from, or with another
// radius, is a full remove and add, and the next move from where it went uses the set again. Between
// moves the eye's vision is shifted by hand in both worlds, past the set.
TEST(VisionMove, SetSeenElsewhereFallsBackToFullWalks) {
    SightTree& tree = ensureSightTree();
    World full = {}, moved = {};
    makeCaveWorld(full, 32, 32, 5);
    makeCaveWorld(moved, 32, 32, 5);
    std::unique_ptr<SeenSet[]> seen(new SeenSet[2]{});
    struct Op {
        bool byHand; // a remove at `from` with fromRadius and an add at `to` in both worlds, else a move
        Cell from, to;
        float fromRadius, radius;
    } ops[] = {
        {true, Cell(0, 0, 0), Cell(10, 28, 10), 20, 20},     // the remove from the ring's corner sees nothing
        {false, Cell(10, 28, 10), Cell(11, 28, 10), 20, 20}, // no valid set yet
        {false, Cell(11, 28, 10), Cell(12, 27, 11), 20, 20},
        {true, Cell(12, 27, 11), Cell(20, 28, 20), 20, 20},
        {false, Cell(20, 28, 20), Cell(21, 28, 20), 20, 20}, // the set is for another cell
        {true, Cell(21, 28, 20), Cell(21, 28, 20), 20, 8},
        {false, Cell(21, 28, 20), Cell(22, 28, 20), 8, 8}, // the set is for another radius
        {false, Cell(22, 28, 20), Cell(22, 27, 21), 8, 8},
    };
    for (const Op& op : ops) {
        for (World* world : {&full, &moved}) {
            if (!op.byHand && world == &moved) continue;
            visionRemove(*world, tree, sightRoot, op.from, op.fromRadius);
            visionAdd(*world, tree, sightRoot, op.to, op.radius);
        }
        if (!op.byHand) visionMove(moved, tree, seen[0], seen[1], op.from, op.to, op.radius);
        EXPECT_TRUE(sameState(full, moved)) << toText(op.from) << " -> " << toText(op.to);
    }
    freeWorld(full);
    freeWorld(moved);
}

// With 257 viewers a cell's 8-bit count reads 1, so when one of them leaves, the remove turns the air
// it sees to fog while 256 still see it; the next add of any of them shows the air again. A move keeps
// that: the cell, seen before and after, is written back as air.
TEST(VisionMove, AirFoggedUnderWrappedCountsIsSeenAgain) {
    SightTree& tree = ensureSightTree();
    World full = {}, moved = {};
    makeOpenWorld(full, 40, 40, 40);
    makeOpenWorld(moved, 40, 40, 40);
    std::unique_ptr<SeenSet[]> seen(new SeenSet[3]{});
    const Cell crowd(20, 20, 20), a(20, 20, 22), b(22, 20, 20);
    for (World* world : {&full, &moved}) {
        for (int k = 0; k < 255; ++k) visionAdd(*world, tree, sightRoot, crowd, 20);
        visionAdd(*world, tree, sightRoot, a, 20);
        visionAdd(*world, tree, sightRoot, b, 20);
    }
    struct Move {
        int eye;
        Cell from, to;
    } moves[] = {
        {0, a, Cell(20, 21, 22)}, // a's set becomes valid
        {1, b, Cell(38, 20, 38)}, // b goes: the cells all three saw turn to fog
        {0, Cell(20, 21, 22), a}, // a, still seeing them, shows them as air again
    };
    for (const Move& m : moves) {
        visionRemove(full, tree, sightRoot, m.from, 20);
        visionAdd(full, tree, sightRoot, m.to, 20);
        visionMove(moved, tree, seen[m.eye], seen[2], m.from, m.to, 20);
        EXPECT_TRUE(sameState(full, moved)) << toText(m.from) << " -> " << toText(m.to);
    }
    EXPECT_EQ(knownAt(moved, 20, 20, 21), Air);
    freeWorld(full);
    freeWorld(moved);
}

// Units walking random paths of single steps (up, down and diagonal among them): the steps through the
// roster's seen sets leave the world as the steps of a roster without them, which walk in full.
TEST(VisionMove, UnitStepsMatchStepsWithoutSeenSets) {
    SightTree& tree = ensureSightTree();
    World worlds[2] = {};
    UnitRoster rosters[2] = {};
    std::mt19937 random(41);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int w = 0; w < 2; ++w) {
        makeCaveWorld(worlds[w], 36, 32, 23);
        resizeRoster(rosters[w], 4);
    }
    std::free(rosters[1].seen);
    rosters[1].seen = nullptr;
    rosters[1].seenCount = 0;
    for (int i = 1; i <= 4; ++i) {
        Cell at(pick(2, 34), pick(14, 30), pick(2, 34));
        for (int w = 0; w < 2; ++w) {
            Unit& u = rosters[w].slots[i];
            u.boxSize = Cell(1, 2, 1);
            u.position = at;
            u.pathLast = 200;
            visionAdd(worlds[w], tree, sightRoot, unitEyeCell(u), unitSightRadius);
        }
        for (int k = 0; k <= 200; ++k) {
            for (int w = 0; w < 2; ++w) rosters[w].slots[i].waypoints[k] = at;
            at = at + Cell(pick(-1, 1), pick(-1, 1), pick(-1, 1));
            at = Cell(std::clamp(at.x, 1, 36), std::clamp(at.y, 1, 31), std::clamp(at.z, 1, 36));
        }
    }
    int faults = 0;
    for (int32_t now = 0; now < 30000 && faults < 3; now += 50) {
        for (int w = 0; w < 2; ++w) stepUnits(rosters[w], worlds[w], tree, now);
        if (!sameState(worlds[0], worlds[1])) ADD_FAILURE() << "at " << now << " ms (" << ++faults << ")";
    }
    for (int w = 0; w < 2; ++w) {
        resizeRoster(rosters[w], -1);
        freeWorld(worlds[w]);
    }
}

namespace {

// Stone slabs with a hole every fifth cell across the whole world at the given heights.
void laySlabs(World& world, std::initializer_list<int> heights) {
    for (int y : heights)
        for (int x = 1; x <= world.sizeX; ++x)
            for (int z = 1; z <= world.sizeZ; ++z)
                if ((x * 7 + z * 3) % 5 != 0) blockAt(world.worldGrid, x, y, z) = Stone;
}

// Moves the eye of `seen` along `path` in `moved` and by remove and add in `full`; a fault per step
// that leaves the two apart, named `what`.
void walkBoth(World& full, World& moved, SightTree& tree, SeenSet* seen, const std::vector<Cell>& path,
              float radius, const char* what) {
    int faults = 0;
    for (size_t k = 1; k < path.size() && faults < 3; ++k) {
        visionRemove(full, tree, sightRoot, path[k - 1], radius);
        visionAdd(full, tree, sightRoot, path[k], radius);
        visionMove(moved, tree, seen[0], seen[1], path[k - 1], path[k], radius);
        if (!sameState(full, moved))
            ADD_FAILURE() << what << ", radius " << radius << ": step " << k << " from "
                          << toText(path[k - 1]) << " to " << toText(path[k]) << " (" << ++faults << ")";
    }
}

} // namespace

// A step that climbs or drops shifts every column of the eye's sight a row, and a sideways one brings
// in a column of cells at the span's edge. An eye climbs and drops by diagonal steps between two slabs
// with holes in a tall world until the slabs have passed through every row of its sight, for radii on
// both sides of where the sight's columns reach offset 30 (radius 28.5 and 29), and drops into the
// bottom ring. Both grids and sums after every step must be those of the remove and add.
TEST(VisionMove, ClimbsAndDropsBetweenSlabsMatchRemoveThenAdd) {
    SightTree& tree = ensureSightTree();
    for (float radius : {20.0f, 28.5f, 29.0f}) {
        World full = {}, moved = {};
        for (World* world : {&full, &moved}) {
            makeOpenWorld(*world, 40, 40, 90);
            laySlabs(*world, {12, 70});
        }
        std::vector<Cell> path = {Cell(20, 30, 20)};
        auto go = [&](int dy, int count) {
            for (int k = 0; k < count; ++k) {
                const Cell& at = path.back();
                path.push_back(
                    Cell(at.x + (k % 4 < 2 ? 1 : -1), std::clamp(at.y + dy, 0, 91), at.z + (k % 3 == 0)));
            }
        };
        go(1, 30);
        go(-1, 60);
        go(1, 30);
        std::unique_ptr<SeenSet[]> seen(new SeenSet[2]{});
        visionAdd(full, tree, sightRoot, path[0], radius);
        visionAdd(moved, tree, sightRoot, path[0], radius);
        walkBoth(full, moved, tree, seen.get(), path, radius, "between slabs");
        freeWorld(full);
        freeWorld(moved);
    }
}
