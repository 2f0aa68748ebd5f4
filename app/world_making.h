// app/world_making.h — the start world (terrain and sight tree) made on a helper thread while the main
// menu shows, and the one point where the game takes it over.
//
// While the helper runs it alone touches the world and the sight tree; the main thread reads neither
// until finishWorldMaking has joined it, so the menu's own drawing never meets a half-made world.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

struct World;
struct SightTree;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct WorldMaking {
    std::thread helper;           // joinable from startWorldMaking until finishWorldMaking
    std::atomic<int32_t> done{0}; // -1 once the world and the tree are complete (set by the helper)
    std::atomic<int32_t> stop{0}; // -1 asks a test delay to end early (a quit before the world is made)
    int32_t started = 0;          // -1 between startWorldMaking and finishWorldMaking
};

// Test-only: milliseconds the helper waits before it starts, read from this environment variable, so an
// end-to-end test can act in the menu while the world is certainly not made yet. Unset (the game's
// normal start) means no wait; values outside 0..60000 count as 0.
constexpr const char* worldDelayVariable = "NAMEHERE_TEST_WORLD_DELAY_MS";

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Starts making the start world into `world` and the sight tree into `tree` on a helper thread. When no
// thread can be started the work is done here, before it returns. Does nothing while one is running.
void startWorldMaking(WorldMaking& making, World& world, SightTree& tree);

// Whether the world is complete (or was never started), without waiting.
bool worldMade(const WorldMaking& making);

// Waits for the helper and joins it. After it returns the world and the tree belong to the calling
// thread. Does nothing when nothing was started.
void finishWorldMaking(WorldMaking& making);

// Asks a test delay to end now and joins the helper: for leaving the program, perhaps before the world
// was needed. Does nothing when nothing was started.
void abandonWorldMaking(WorldMaking& making);
