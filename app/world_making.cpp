// app/world_making.cpp — making the start world on a helper thread.
#include "app/world_making.h"

#include <chrono>
#include <cstdlib>
#include <system_error>

#include "app/startup.h"
#include "saves/save_file.h"
#include "sim/grid.h"
#include "sim/path_finding_far.h"
#include "sim/vision.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

namespace {

int32_t testDelayMs() {
    const char* text = std::getenv(worldDelayVariable);
    if (!text) return 0;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    return (end != text && ms > 0 && ms <= 60000) ? (int32_t)ms : 0;
}

// The helper's whole work. The test delay is slept in short steps so that a quit ends it at once. The
// checksum waits for the main menu's first picture, which it would slow on a machine of few cores; a
// "New" that comes sooner waits for it at the join, as it waited for it in the game's set-up before.
void makeWorld(WorldMaking* making, World* world, SightTree* tree, PathSearch* search, int32_t delayMs) {
    for (int32_t waited = 0; waited < delayMs && !making->stop.load(); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    buildSightTree(*tree);
    generateStartWorld(*world);
    making->done.store(-1, std::memory_order_release);
    while (!making->menuShown.load() && !making->stop.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (making->stop.load()) return;
    making->trueWorldChecksum = worldChecksum(world->worldGrid);
    making->checksumTaken = -1;
    if (search) pathRegionsFor(*search, *world);
    making->finished.store(-1, std::memory_order_release);
}

} // namespace

void startWorldMaking(WorldMaking& making, World& world, SightTree& tree, PathSearch* search) {
    if (making.started) return;
    making.done.store(0);
    making.stop.store(0);
    making.menuShown.store(0);
    making.finished.store(0);
    making.checksumTaken = 0;
    making.started = -1;
    const int32_t delayMs = testDelayMs();
    try {
        making.helper = std::thread(makeWorld, &making, &world, &tree, search, delayMs);
    } catch (const std::system_error&) {
        making.menuShown.store(-1);
        makeWorld(&making, &world, &tree, search, 0); // no thread to be had: the menu simply comes later
    }
}

bool worldMade(const WorldMaking& making) {
    return !making.started || making.done.load(std::memory_order_acquire) != 0;
}

bool worldMakingIdle(const WorldMaking& making) {
    return !making.started || making.finished.load(std::memory_order_acquire) != 0;
}

static void joinHelper(WorldMaking& making) {
    if (making.helper.joinable()) making.helper.join();
    making.started = 0;
}

void letWorldMakingFinish(WorldMaking& making) { making.menuShown.store(-1); }

void finishWorldMaking(WorldMaking& making) {
    if (!making.started) return;
    letWorldMakingFinish(making);
    joinHelper(making);
}

void abandonWorldMaking(WorldMaking& making) {
    making.stop.store(-1);
    joinHelper(making);
}
