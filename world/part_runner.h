// world/part_runner.h — work cut into parts, run side by side on helper threads kept for the whole
// program.
#pragma once

#include <functional>

const int maxParts = 64; // the most parts a build is cut into

// Runs work(0) .. work(parts - 1), each exactly once, and returns when all have finished. Parts run side
// by side on up to one thread per core the process may use (usableCoreCount, sim/core_count.h), the
// calling thread being one of them; which thread runs which part is not fixed, and the caller takes
// every part no helper has started, so helpers that come late never hold a call up. Each call site
// (the type of `work`) goes shared or on the caller alone as it has been faster, so on a busy machine
// its calls run alone. No thread spins for more than a few microseconds once the parts are handed out
// (inside a PartRunWindow: 50 at the most): between calls the helpers sleep. A call made while another
// call is running (from a part, or from another thread) runs all its parts on its own thread, so no call
// ever waits for another. The first exception a part throws is rethrown here once every part has
// finished; parts not yet started when it was thrown still run. Nothing is run for parts <= 0.
void runParts(int parts, const std::function<void(int)>& work);

// With `always` set every call that may share its parts does, whichever way its call site has been
// faster: for tests that must reach the helpers whatever the machine's load. Off at start.
void sharePartsAlways(bool always);

// Marks a burst of runParts calls that follow each other within microseconds (a build's stages): while
// one is open, a helper that has finished its part watches for the next call up to 50 microseconds
// instead of 4 before it sleeps, since waking a sleeping helper takes about as long as a stage's part.
// Opening one wakes nobody, and once the last one closes the watching ends at once.
struct PartRunWindow {
    PartRunWindow();
    ~PartRunWindow();
    PartRunWindow(const PartRunWindow&) = delete;
    PartRunWindow& operator=(const PartRunWindow&) = delete;
};
