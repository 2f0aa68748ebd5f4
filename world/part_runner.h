// world/part_runner.h — work cut into parts, run side by side on helper threads kept for the whole
// program.
#pragma once

#include <functional>

const int maxParts = 64; // the most parts a build is cut into

// Runs work(0) .. work(parts - 1), each exactly once, and returns when all have finished. Parts run side
// by side on up to one thread per core the process may use (usableCoreCount, sim/core_count.h), the
// calling thread being one of them; which thread runs which part is not fixed, and the caller takes
// every part no helper has started, so helpers that come late never hold a call up. No thread spins for
// more than a few microseconds once the parts are handed out: between calls the helpers sleep. A call
// made while another call is running (from a part, or from another thread) runs all its parts on its
// own thread, so no call ever waits for another. The first exception a part throws is rethrown here
// once every part has finished; parts not yet started when it was thrown still run. Nothing is run for
// parts <= 0.
void runParts(int parts, const std::function<void(int)>& work);

// With `always` set every call that may share its parts does, whichever way its call site has been
// faster: for tests that must reach the helpers whatever the machine's load. Off at start.
void sharePartsAlways(bool always);

// Marks a burst of runParts calls that follow each other within microseconds (a build's stages). It
// asks nothing of the helpers: they no longer watch through a burst, since on a busy machine that
// watching took the cores from the very work it waited for. Kept so that the callers that mark their
// stages need not change.
struct PartRunWindow {
    PartRunWindow();
    ~PartRunWindow();
    PartRunWindow(const PartRunWindow&) = delete;
    PartRunWindow& operator=(const PartRunWindow&) = delete;
};
