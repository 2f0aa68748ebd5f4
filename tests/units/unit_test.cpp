// The roster, the body mesh and the two starting units on the generated world.
#include "units/unit.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

#include "tests/units/unit_world_fixture.h"
#include "tests/world/world_fixture.h"
#include "world/grid.h"
#include "world/vision.h"

namespace {

// With the default tolerance of 0 each component must match exactly, which suits whole-number
// cells; computed positions need a tolerance.
void expectVector(const Vector3& actual, const Vector3& expected, float tolerance = 0) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares raw bytes, so a field added to Unit is covered without a change here. It is stricter
// than comparing values: a float of -0 counts as non-zero.
bool allZero(const Unit& unit) {
    static const Unit zero = {};
    return std::memcmp(&unit, &zero, sizeof(Unit)) == 0;
}

} // namespace

TEST(UnitBody, IsAnUprightCylinderOnTheCellsFootprint) {
    OwnedRoster unitRoster;
    OwnedUnitMeshes unitMeshes;
    setUpUnitMeshes(unitMeshes, unitRoster);
    const Mesh& body = unitMeshes.meshes[0];
    // vertexHigh is the last index, not a count: 64 vertices end at 63.
    ASSERT_EQ(body.vertexHigh, 63);         // 8 rings of 8
    // Eight rings leave 7 bands of 8 quads, 7 * 8 * 2 = 112 triangles; each 8-sided cap takes 6,
    // so 124 in all and 372 indices, the last being 371.
    ASSERT_EQ(body.indexHigh, 124 * 3 - 1); // 112 wall and 12 cap triangles
    // The axis stands at the cell's middle, (0.5, 0.5) in x and z, so a radius of 0.4 puts the
    // first vertex at x = 0.9.
    expectVector(body.vertices[0].position, Vector3(0.9f, 0, 0.5f), 1e-6f);
    float lowest = 1e9f, highest = -1e9f;
    for (int32_t i = 0; i <= body.vertexHigh; ++i) {
        const Vector3& p = body.vertices[i].position;
        lowest = std::fmin(lowest, p.y);
        highest = std::fmax(highest, p.y);
        // Holds for the caps too: they reuse rim positions and have no vertex at their centre.
        EXPECT_NEAR(std::hypot(p.x - 0.5f, p.z - 0.5f), 0.4f, 1e-5f) << i;
        EXPECT_NEAR(length(body.vertices[i].normal), 1, 1e-5f) << i;
    }
    EXPECT_FLOAT_EQ(lowest, 0);
    EXPECT_NEAR(highest, 2, 1e-6f);
    for (int32_t i = 56; i <= 63; ++i) EXPECT_NEAR(body.vertices[i].position.y, 2, 1e-6f) << "top ring";
    // Slot 0 is a blank entry and units count from 1, so a last index of 0 means a roster without
    // units.
    EXPECT_EQ(unitRoster.last, 0);
    EXPECT_TRUE(allZero(unitRoster.slots[0]));
}

TEST(StartingUnits, StandOnTheSurfaceIdleWithTheirVisionAtTheirEyes) {
    OwnedRoster unitRoster;
    World& world = useDefaultWorld();
    SightTree& tree = ensureSightTree();
    OwnedUnitMeshes unitMeshes;
    setUpUnitMeshes(unitMeshes, unitRoster);
    setUpStartingUnits(unitRoster, world, tree);
    // Fatal on failure, because the loop below reads slots 1 and 2.
    ASSERT_EQ(unitRoster.last, 2);
    EXPECT_TRUE(allZero(unitRoster.slots[0]));

    struct Case {
        Vector3 cell, eye;
        int32_t health;
    } cases[] = {{Vector3(504, 18, 520), Vector3(504, 19, 520), 90},
                 {Vector3(520, 24, 504), Vector3(520, 25, 504), 80}};
    // Units count from 1 and cases from 0, hence the i - 1.
    for (int i = 1; i <= 2; ++i) {
        const Unit& unit = unitRoster.slots[i];
        const Case& c = cases[i - 1];
        SCOPED_TRACE(i);
        expectVector(unit.position, c.cell);
        expectVector(unitEyeCell(unit), c.eye);
        expectVector(unit.boxSize, Vector3(1, 2, 1));
        EXPECT_EQ(unit.pathLast, 0);
        EXPECT_EQ(unit.waypointIndex, 0);
        EXPECT_EQ(unit.stepStartMs, 0);
        EXPECT_EQ(unit.stepEndMs, 0);
        EXPECT_EQ(unit.meshIndex, 0);
        EXPECT_EQ(unit.selected, 0);
        EXPECT_EQ(unit.health, c.health);
        EXPECT_EQ(unit.maxHealth, 100);
        // On the surface: air in its two cells, a solid block below.
        int x = (int)c.cell.x, y = (int)c.cell.y, z = (int)c.cell.z;
        EXPECT_TRUE(isSolid(blockAt(world.worldGrid, x, y - 1, z)));
        EXPECT_FALSE(isSolid(blockAt(world.worldGrid, x, y, z)));
        EXPECT_FALSE(isSolid(blockAt(world.worldGrid, x, y + 1, z)));
        // Seen from the eye: counted once by its own unit (the two are too far apart to see each other's).
        EXPECT_EQ(blockAt(world.visitGrid, x, y + 1, z), 1);
        // An unseen interior cell reads Border, so Air here shows that the unit's vision has
        // reached its eye cell.
        EXPECT_EQ(knownAt(world, x, y + 1, z), Air);
    }
}

TEST(UnitInView, CountsBothCornersAndNothingBeyond) {
    // Each position expected outside is one cell past a single face, so every one of the six
    // limits is tested alone.
    const Vector3 lo(10, 2, 10), hi(20, 8, 20);
    struct Case {
        Vector3 position;
        bool inside;
    } cases[] = {{Vector3(10, 2, 10), true},  {Vector3(20, 8, 20), true},  {Vector3(15, 5, 15), true},
                 {Vector3(21, 5, 15), false}, {Vector3(15, 9, 15), false}, {Vector3(15, 5, 21), false},
                 {Vector3(9, 5, 15), false},  {Vector3(15, 1, 15), false}, {Vector3(15, 5, 9), false}};
    for (const Case& c : cases) {
        Unit unit = {};
        unit.position = c.position;
        EXPECT_EQ(unitInView(unit, lo, hi), c.inside) << toText(c.position);
    }
}

TEST(HealthFraction, StaysFiniteAndWithinTheBar) {
    // A maxHealth of zero or less must give 0 rather than a division's infinity or NaN; 150 of 100
    // is held to 1 and -5 of 100 to 0.
    struct Case {
        int32_t health, maxHealth;
        float fraction;
    } cases[] = {{90, 100, 0.9f}, {80, 100, 0.8f}, {100, 100, 1}, {0, 100, 0}, {90, 0, 0},
                 {0, 0, 0},       {150, 100, 1},   {-5, 100, 0},  {5, -10, 0}};
    for (const Case& c : cases) {
        Unit unit = {};
        unit.health = c.health;
        unit.maxHealth = c.maxHealth;
        // A NaN equals nothing, so it would fail here as well.
        EXPECT_FLOAT_EQ(healthFraction(unit), c.fraction) << c.health << " of " << c.maxHealth;
    }
}
