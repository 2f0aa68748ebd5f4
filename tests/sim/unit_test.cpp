// The roster and the two starting units on the generated world.
#include "sim/unit.h"
#include "units/unit_meshes.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

#include "sim/grid.h"
#include "sim/vision.h"
#include "tests/sim/unit_world_fixture.h"
#include "tests/sim/world_fixture.h"

namespace {

// Cell's == yields -1 for equal cells, not 1, so the result is tested for truth. On failure both
// cells are printed as text.
void expectCell(const Cell& actual, const Cell& expected) {
    EXPECT_TRUE(actual == expected) << toText(actual) << " is not " << toText(expected);
}

// Compares raw bytes, so padding between the fields counts as well: a slot passes only if its
// whole storage is zero, not just its named fields.
bool allZero(const Unit& unit) {
    static const Unit zero = {};
    return std::memcmp(&unit, &zero, sizeof(Unit)) == 0;
}

} // namespace

TEST(StartingUnits, StandOnTheSurfaceIdleWithTheirVisionAtTheirEyes) {
    OwnedRoster unitRoster;
    World& world = useDefaultWorld();
    SightTree& tree = ensureSightTree();
    OwnedUnitMeshes unitMeshes;
    setUpUnitMeshes(unitMeshes, unitRoster);
    setUpStartingUnits(unitRoster, world, tree);
    ASSERT_EQ(unitRoster.last, 2);
    // Units are numbered from 1, so slot 0 belongs to none and setup must leave it blank.
    EXPECT_TRUE(allZero(unitRoster.slots[0]));

    struct Case {
        Cell cell, eye;
        int32_t health;
    } cases[] = {{Cell(504, 18, 520), Cell(504, 19, 520), 90}, {Cell(520, 24, 504), Cell(520, 25, 504), 80}};
    for (int i = 1; i <= 2; ++i) {
        const Unit& unit = unitRoster.slots[i];
        const Case& c = cases[i - 1];
        // expectCell reports failures at its own line; the trace adds which unit was being
        // checked.
        SCOPED_TRACE(i);
        expectCell(unit.position, c.cell);
        expectCell(unitEyeCell(unit), c.eye);
        expectCell(unit.boxSize, Cell(1, 2, 1));
        // A pathLast of 0 is what marks a unit as idle.
        EXPECT_EQ(unit.pathLast, 0);
        EXPECT_EQ(unit.waypointIndex, 0);
        EXPECT_EQ(unit.stepStartMs, 0);
        EXPECT_EQ(unit.stepEndMs, 0);
        EXPECT_EQ(unit.meshIndex, 0);
        EXPECT_EQ(unit.side, 0) << "the player's";
        EXPECT_EQ(unit.health, c.health);
        EXPECT_EQ(unit.maxHealth, 100);
        // On the surface: air in its two cells, a solid block below.
        int x = (int)c.cell.x, y = (int)c.cell.y, z = (int)c.cell.z;
        // For unit 1 at y = 18 this means 17 is solid while 18 and 19, the cells its box of height
        // 2 fills, are not.
        EXPECT_TRUE(isSolid(blockAt(world.worldGrid, x, y - 1, z)));
        EXPECT_FALSE(isSolid(blockAt(world.worldGrid, x, y, z)));
        EXPECT_FALSE(isSolid(blockAt(world.worldGrid, x, y + 1, z)));
        // Seen from the eye: counted once by its own unit (the two are too far apart to see each other's).
        EXPECT_EQ(blockAt(world.visitGrid, x, y + 1, z), 1);
        EXPECT_EQ(knownAt(world, x, y + 1, z), Air);
    }
}

// Each failing case leaves the box by one cell on a single axis, such as x = 21 or x = 9 against
// 10..20, so a wrong comparison on any one side shows up alone.
TEST(UnitInView, CountsBothCornersAndNothingBeyond) {
    const Vector3 lo(10, 2, 10), hi(20, 8, 20);
    struct Case {
        Cell position;
        bool inside;
    } cases[] = {{Cell(10, 2, 10), true},  {Cell(20, 8, 20), true},  {Cell(15, 5, 15), true},
                 {Cell(21, 5, 15), false}, {Cell(15, 9, 15), false}, {Cell(15, 5, 21), false},
                 {Cell(9, 5, 15), false},  {Cell(15, 1, 15), false}, {Cell(15, 5, 9), false}};
    for (const Case& c : cases) {
        Unit unit = {};
        unit.position = c.position;
        EXPECT_EQ(unitInView(unit, lo, hi), c.inside) << toText(c.position);
    }
}

// A maximum of zero or less must give 0 instead of a division: 90 / 0 would be infinite and 0 / 0
// NaN, which equals nothing. Otherwise the quotient is held to 0..1, so 150 of 100 gives 1 and -5
// of 100 gives 0.
TEST(HealthFraction, StaysFiniteAndWithinTheBar) {
    struct Case {
        int32_t health, maxHealth;
        float fraction;
    } cases[] = {{90, 100, 0.9f}, {80, 100, 0.8f}, {100, 100, 1}, {0, 100, 0}, {90, 0, 0},
                 {0, 0, 0},       {150, 100, 1},   {-5, 100, 0},  {5, -10, 0}};
    for (const Case& c : cases) {
        Unit unit = {};
        unit.health = c.health;
        unit.maxHealth = c.maxHealth;
        EXPECT_FLOAT_EQ(healthFraction(unit), c.fraction) << c.health << " of " << c.maxHealth;
    }
}
