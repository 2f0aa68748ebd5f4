// The cell on top of a true-world column, where an order into unexplored land goes.
#include "sim/order_targets.h"

#include <gtest/gtest.h>

#include "tests/sim/unit_world_fixture.h"

TEST(ColumnTopCell, IsTheCellAboveTheHighestBlockOfTheColumn) {
    World& world = useFlatWorld(8, 8, 10, 3); // Stone up to layer 3
    fillWorld(2, 4, 2, 2, 6, 2, Trunk);
    fillWorld(3, 3, 3, 3, 3, 3, Water);
    fillWorld(4, 1, 4, 4, 10, 4, Stone); // full to the top layer
    fillWorld(5, 1, 5, 5, 10, 5, Air);
    struct Case {
        const char* name;
        int x, z;
        Cell cell;
    } cases[] = {
        {"open ground", 1, 1, {1, 4, 1}},
        {"a trunk: on top of it", 2, 2, {2, 7, 2}},
        {"water: the air above it", 3, 3, {3, 4, 3}},
        {"a full column: its top layer", 4, 4, {4, 10, 4}},
        {"a column of air: the bottom layer", 5, 5, {5, 1, 5}},
        {"the ring outside the interior", 0, 3, {-1, -1, -1}},
        {"beyond the world", 9, 3, {-1, -1, -1}},
        {"a negative column", 3, -7, {-1, -1, -1}},
    };
    for (const Case& c : cases) EXPECT_TRUE(columnTopCell(world, c.x, c.z) == c.cell) << c.name;
}
