// world/part_runner.cpp — the helper threads that share a world-mesh build.
#include "world/part_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Helper threads kept for the whole program once a build has asked for them: starting threads anew for
// every build costs about as much as the work they would share. A helper that has finished its part
// watches for the next job for a short while (a build posts two jobs in quick succession), then sleeps
// until one is posted; waking a sleeping thread takes tens of microseconds.
struct BuildPool {
    std::mutex busy; // one build at a time
    std::mutex lock; // guards the sleep and wake of helpers
    std::condition_variable wake;
    int sleepers = 0;
    // Jobs posted so far times 256, plus the parts of the current job (part 0 runs on the posting
    // thread), in one word so that a helper reads both from the same job.
    std::atomic<uint64_t> job{0};
    std::atomic<int> remaining{0};                  // helper parts of the current job not yet finished
    const std::function<void(int)>* work = nullptr; // stays until every helper part is done
    int helpers = 0;                                // helper k runs part k + 1
};

const auto watchForJobs = std::chrono::microseconds(300);

} // namespace

static inline void spinPause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

static uint64_t awaitJob(BuildPool* pool, uint64_t seen) {
    const auto until = std::chrono::steady_clock::now() + watchForJobs;
    for (int spins = 0;; ++spins) {
        const uint64_t job = pool->job.load(std::memory_order_acquire);
        if (job != seen) return job;
        if (spins % 64 == 63 && std::chrono::steady_clock::now() > until) break;
        spinPause();
    }
    std::unique_lock<std::mutex> held(pool->lock);
    ++pool->sleepers;
    pool->wake.wait(held, [&] { return pool->job.load(std::memory_order_acquire) != seen; });
    --pool->sleepers;
    return pool->job.load(std::memory_order_acquire);
}

static void helperLoop(BuildPool* pool, int helper) {
    for (uint64_t seen = 0;;) {
        seen = awaitJob(pool, seen);
        if (helper + 1 >= (int)(seen & 255)) continue;
        (*pool->work)(helper + 1);
        pool->remaining.fetch_sub(1, std::memory_order_release);
    }
}

// The pool is never freed: its helpers sleep in it until the program ends.
void runParts(int parts, const std::function<void(int)>& work) {
    static BuildPool* const pool = new BuildPool;
    std::lock_guard<std::mutex> one(pool->busy);
    const int cores = std::max(1, (int)std::thread::hardware_concurrency());
    while (pool->helpers < std::min(std::min(parts, cores), 255) - 1) {
        try {
            std::thread(helperLoop, pool, pool->helpers).detach();
        } catch (const std::system_error&) {
            break;
        }
        ++pool->helpers;
    }
    const int shared = std::min(parts, pool->helpers + 1);
    if (shared > 1) {
        bool sleeping;
        {
            std::lock_guard<std::mutex> held(pool->lock);
            pool->work = &work;
            pool->remaining.store(shared - 1, std::memory_order_relaxed);
            const uint64_t posted = pool->job.load(std::memory_order_relaxed) >> 8;
            pool->job.store((posted + 1) << 8 | (uint64_t)shared, std::memory_order_release);
            sleeping = pool->sleepers > 0;
        }
        if (sleeping) pool->wake.notify_all();
    }
    work(0);
    for (int part = shared; part < parts; ++part) work(part);
    for (int spins = 0; pool->remaining.load(std::memory_order_acquire) != 0; ++spins) {
        if (spins % 64 == 63) std::this_thread::yield();
        spinPause();
    }
}
