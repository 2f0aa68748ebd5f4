// world/part_runner.h — work cut into parts, run side by side on helper threads kept for the whole
// program.
#pragma once

#include <functional>

const int maxParts = 64; // the most parts a build is cut into

// Runs work(0) .. work(parts - 1), each exactly once, and returns when all have finished. Parts run side
// by side on up to one thread per core the process may use (usableCoreCount, sim/core_count.h), the
// calling thread being one of them; which thread runs which part is not fixed. A call made while another call
// is running (from a part, or from another thread) runs all its parts on its own thread, so no call ever
// waits for another. The first exception a part throws is rethrown here once every part has finished;
// parts not yet started when it was thrown still run. Nothing is run for parts <= 0.
void runParts(int parts, const std::function<void(int)>& work);

// While one is open, helpers that have finished their parts watch for the next runParts call instead of
// sleeping (outside one they watch for a few tens of microseconds only); open one around a burst of
// calls that follow each other within microseconds (a build's stages). Opening it wakes the sleeping
// helpers, so that their wake-up overlaps the caller's work before its first call; once the last one
// closes, the helpers sleep again.
struct PartRunWindow {
    PartRunWindow();
    ~PartRunWindow();
    PartRunWindow(const PartRunWindow&) = delete;
    PartRunWindow& operator=(const PartRunWindow&) = delete;
};
