// The frame loop's rebuild throttle: at most one world-mesh rebuild per 30 ms of the view's time.
#include "app/main_loop.h"

#include <gtest/gtest.h>

#include "app/game_state.h"

TEST(MeshRebuildThrottle, WaitsThirtyMsOfViewTimeAndOnlyWhenDirty) {
    struct Case {
        int32_t dirty, lastBuild, now;
        bool due;
    } cases[] = {
        {-1, 0, 29, false},
        {-1, 0, 30, true},
        {0, 0, 500, false},
        {-1, 1000, 1029, false},
        {-1, 1000, 1030, true},
        {1, 1000, 5000, true},
        // game time past 2^31 ms of play is negative; a quiet spell longer than that is no reason to wait
        {-1, INT32_MAX - 100, INT32_MIN + 500, true},
        {-1, INT32_MAX - 10, INT32_MIN + 18, false},
        {-1, INT32_MAX - 10, INT32_MIN + 19, true},
        {-1, 1000, (int32_t)(1000 + 0x90000000u), true},
    };
    Game game;
    initGame(game);
    for (auto c : cases) {
        game.run.worldMeshDirty = c.dirty;
        game.run.lastMeshBuildMs = c.lastBuild;
        game.clock.viewMs = c.now;
        EXPECT_EQ(meshRebuildDue(game), c.due) << c.lastBuild << " -> " << c.now;
    }
}

// Panning during a pause dirties the mesh while game time stands still: the view's time makes it due.
TEST(MeshRebuildThrottle, ComesDueDuringAPause) {
    Game game;
    initGame(game);
    game.clock.paused = -1;
    game.run.lastMeshBuildMs = 1000; // built as the pause began; 40 ms of panning since
    game.clock.nowMs = 1000;
    game.clock.viewMs = 1040;
    game.run.worldMeshDirty = -1;
    EXPECT_TRUE(meshRebuildDue(game));
}
