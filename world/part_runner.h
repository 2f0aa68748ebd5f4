// world/part_runner.h — work cut into parts, run side by side on helper threads kept for the whole
// program.
#pragma once

#include <functional>

const int maxParts = 64; // the most parts a build is cut into

// Runs work(0) .. work(parts - 1), side by side where helpers are there (at most one thread per core),
// and returns when all are done; work(0) runs on the calling thread. One call at a time runs; others
// wait for it. A helper that cannot be started leaves its parts to the calling thread.
void runParts(int parts, const std::function<void(int)>& work);
