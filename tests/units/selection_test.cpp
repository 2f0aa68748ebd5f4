// The next idle unit: the player's units on no path and no patrol, taken by id after the given one and
// going round, whatever id the round starts from.
#include "units/selection.h"

#include <gtest/gtest.h>

#include "tests/sim/unit_world_fixture.h"

// Five units: 1 idle, 2 walking, 3 idle but the other side's, 4 patrolling though halted between its
// turns, 5 idle.
TEST(NextIdleUnit, TakesThePlayersIdleUnitsByIdGoingRound) {
    OwnedRoster roster;
    useUnits(roster, 5);
    roster.slots[2].pathLast = 3;
    roster.slots[3].side = 1;
    roster.slots[4].patrolling = -1;
    struct Case {
        int32_t side, after, next;
    } cases[] = {
        {0, 0, 1},  {0, 1, 5},  {0, 2, 5}, {0, 4, 5}, {0, 5, 1}, // round from the last to the first
        {0, -7, 1}, {0, 99, 1}, {1, 0, 3}, {1, 3, 3}, // ids outside start at 1; a lone one names itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextIdleUnit(roster, c.side, c.after), c.next) << c.side << " after " << c.after;

    roster.slots[1].pathLast = roster.slots[5].pathLast = 1; // every unit of the player's busy
    EXPECT_EQ(nextIdleUnit(roster, 0, 5), 0);
}

TEST(NextIdleUnit, AnEmptyRosterHasNone) {
    OwnedRoster roster;
    EXPECT_EQ(nextIdleUnit(roster, 0, 0), 0);
    useUnits(roster, 0);
    EXPECT_EQ(nextIdleUnit(roster, 0, 1), 0);
}
