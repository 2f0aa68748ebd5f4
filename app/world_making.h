// app/world_making.h — the start world (terrain and sight tree) made on a helper thread while the main
// menu shows, and the one point where the game takes it over.
//
// While the helper runs it alone touches the world, the sight tree and the path search it is given; the
// main thread reads none of them until finishWorldMaking has joined it, so the menu's own drawing never
// meets a half-made world.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

struct World;
struct SightTree;
struct PathSearch;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct WorldMaking {
    std::thread helper;                // joinable from startWorldMaking until finishWorldMaking
    std::atomic<int32_t> done{0};      // -1 once the world and the tree are complete (set by the helper)
    std::atomic<int32_t> stop{0};      // -1 asks a test delay to end early (a quit before the world is made)
    std::atomic<int32_t> menuShown{0}; // -1 once the main menu's first picture is up (or nobody waits)
    std::atomic<int32_t> finished{0};  // -1 once the helper's last work (the checksum, the regions) is done
    int32_t started = 0;               // -1 between startWorldMaking and finishWorldMaking
    // The true world's checksum, which a save names its world by, taken by the helper once the menu
    // is up (14 ms the player would otherwise wait for after "New"); read only after the join.
    uint32_t trueWorldChecksum = 0;
    int32_t checksumTaken = 0; // -1 once trueWorldChecksum is the checksum of the world made
};

// Test-only: milliseconds the helper waits before it starts, read from this environment variable, so an
// end-to-end test can act in the menu while the world is certainly not made yet. Unset (the game's
// normal start) means no wait; values outside 0..60000 count as 0.
constexpr const char* worldDelayVariable = "NAMEHERE_TEST_WORLD_DELAY_MS";

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Starts making the start world into `world` and the sight tree into `tree` on a helper thread, and,
// with `search`, the world's path regions into it once the checksum is taken (so that no order's frame
// waits the 40 ms they take). When no thread can be started the work is done here, before it returns.
// Does nothing while one is running.
void startWorldMaking(WorldMaking& making, World& world, SightTree& tree, PathSearch* search = nullptr);

// Whether the world is complete (or was never started), without waiting.
bool worldMade(const WorldMaking& making);

// Whether the helper has done all its work, the checksum and the path regions after the world: tests
// measure the menu's own cost only then.
bool worldMakingIdle(const WorldMaking& making);

// The main menu's first picture is on screen: the helper may take the checksum it held back for it.
void letWorldMakingFinish(WorldMaking& making);

// Waits for the helper and joins it. After it returns the world and the tree belong to the calling
// thread. Does nothing when nothing was started.
void finishWorldMaking(WorldMaking& making);

// Asks a test delay to end now and joins the helper: for leaving the program, perhaps before the world
// was needed. Does nothing when nothing was started.
void abandonWorldMaking(WorldMaking& making);
