// The body mesh units are drawn and picked with.
#include "units/unit_meshes.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

#include "tests/sim/unit_world_fixture.h"

// Builds the unit meshes once, then checks the first mesh's counts, radius, height and normals,
// and last the state the set-up leaves the roster in.
TEST(UnitBody, IsAnUprightCylinderOnTheCellsFootprint) {
    OwnedRoster unitRoster;
    OwnedUnitMeshes unitMeshes;
    setUpUnitMeshes(unitMeshes, unitRoster);
    const Mesh& body = unitMeshes.meshes[0];
    ASSERT_EQ(body.vertexHigh, 63);         // 8 rings of 8
    // Seven bands between the rings give 7 * 8 * 2 wall triangles, two eight-cornered caps 6 each:
    // the last index is 371.
    ASSERT_EQ(body.indexHigh, 124 * 3 - 1); // 112 wall and 12 cap triangles
    EXPECT_LT(length(body.vertices[0].position - Vector3(0.9f, 0, 0.5f)), 1e-6f);
    float lowest = 1e9f, highest = -1e9f;
    for (int32_t i = 0; i <= body.vertexHigh; ++i) {
        const Vector3& p = body.vertices[i].position;
        lowest = std::fmin(lowest, p.y);
        highest = std::fmax(highest, p.y);
        EXPECT_NEAR(std::hypot(p.x - 0.5f, p.z - 0.5f), 0.4f, 1e-5f) << i;
        EXPECT_NEAR(length(body.vertices[i].normal), 1, 1e-5f) << i;
    }
    EXPECT_FLOAT_EQ(lowest, 0);
    EXPECT_NEAR(highest, 2, 1e-6f);
    // The last ring starts at vertex 7 * 8 = 56.
    for (int32_t i = 56; i <= 63; ++i) EXPECT_NEAR(body.vertices[i].position.y, 2, 1e-6f) << "top ring";
    EXPECT_EQ(unitRoster.last, 0);
    // Static storage starts zeroed, padding included, which matters because memcmp compares every
    // byte.
    static const Unit zero = {};
    EXPECT_EQ(std::memcmp(&unitRoster.slots[0], &zero, sizeof(Unit)), 0);
}
