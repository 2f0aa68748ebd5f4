// world/part_runner.cpp — the helper threads that share a world-mesh build.
//
// A call publishes its work under a new generation number, wakes as many sleeping helpers (on a
// condition variable) as it has parts for beside its own, and helpers and caller then take part numbers
// one at a time with an atomic exchange, never waiting for a lock, until none are left. The caller never
// waits for a helper to wake: it starts on the parts at once and takes every part no helper has begun. A
// helper that comes after the caller finished a part is late (on a busy machine a woken thread may wait a
// whole time slice for a core) and takes none: the caller would only end up waiting for it.
//
// Once the last part is handed out nobody spins for more than spinLimit: a helper watches that long for
// the next call and then sleeps; the caller watches that long for the helpers' last parts and then sleeps
// until the last one tells it. A spinning thread takes the core from the very work it waits for when the
// machine is busy, and the scheduler charges it for the spin, so it is the first to lose its core in a
// part.
//
// Where a shared call took longer than the caller alone would have, the helpers are late: the calls after
// it run inline, and now and then a ping (a call with no parts) wakes the helpers to time their coming;
// one answered within half the longest inline call since lets the calls share again.
#include "world/part_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sim/core_count.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// The call's number in the high half, the first part no thread has taken in the low half: a claim
// names the call it is for, so a helper still holding an older call's number can never take a part of
// a newer one.
using Claims = uint64_t;

struct PartPool {
    std::mutex lock;                     // guards running, sleeping, failure, helpers and the sleeps below
    std::condition_variable wake;        // helpers: a new generation was posted, or stop
    std::condition_variable finished;    // caller: the last part of its call has finished
    int sleeping = 0;                    // helpers waiting on wake
    bool running = false;                // a call owns the pool
    std::atomic<bool> stop{false};       // the program is ending: helpers leave their loop
    std::atomic<uint32_t> generation{0}; // calls posted so far (written under the lock)
    std::atomic<Claims> claims{0};       // the running call's number and next part
    std::atomic<int> parts{0};           // parts of the running call
    std::atomic<int> callerFinished{0};  // parts of the running call the caller has finished
    std::atomic<int> unfinished{0};      // parts of the running call that have not returned yet
    // The running call's work: read only by a thread holding one of its parts.
    const std::function<void(int)>* work = nullptr;
    std::exception_ptr failure; // the first exception a part of the running call threw
    bool helpersLate = false;   // calls run inline until a ping is answered in time
    int pingInterval = 0;       // calls run inline between two pings: doubles while the helpers stay late
    int sharedInTime = 0;       // calls shared in time since the helpers were last found late
    int inlineCalls = 0;        // since the helpers were found late
    int64_t longestCallNs = 0;  // the longest call the caller ran alone since the last ping
    std::atomic<int64_t> pingSentNs{0};    // steady clock of the last ping, 0 for none
    std::atomic<int64_t> pingLatencyNs{0}; // how long the first helper took to answer it, 0 for not yet
    std::vector<std::thread> helpers;      // joined when the program ends

    ~PartPool() {
        {
            std::lock_guard<std::mutex> held(lock);
            stop = true;
        }
        wake.notify_all();
        for (std::thread& helper : helpers) helper.join();
    }
};

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

PartPool pool;
thread_local bool insidePart = false; // this thread is running a part: a call from it runs inline

// The longest a thread watches for the pool's next event before it sleeps.
constexpr std::chrono::microseconds spinLimit(4);

// While the helpers are late, every this many calls wakes them with no work to see how soon they come;
// twice as many each time they are found late again soon after (8 calls), up to the most.
constexpr int pingEvery = 64, mostPingEvery = 8192, sharedCallsToTrust = 8;

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Every part of the call on the calling thread, in order; an exception is kept rather than thrown, so
// that the caller always learns of it after all parts have finished.
static void runInline(int parts, const std::function<void(int)>& work, std::exception_ptr& failure) {
    const bool outer = insidePart;
    insidePart = true;
    for (int part = 0; part < parts; ++part) {
        try {
            work(part);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    insidePart = outer;
}

// A part of call `call` for this thread, or -1. A helper that comes after the caller has finished a
// part is late (its wake-up waited for a core): it takes a part only while another is left for the
// caller to work on meanwhile, so that the caller never ends up waiting for a part that it would have
// finished sooner itself. Taken without the lock: a thread that had to wait for the lock on a busy
// machine could wait a whole time slice. A successful exchange proves the call still runs with that
// part untaken, so its work and part count are still the ones read.
static int claimPart(uint32_t call, bool late) {
    Claims seen = pool.claims.load(std::memory_order_acquire);
    for (;;) {
        if ((uint32_t)(seen >> 32) != call) return -1;
        const int next = (int)(uint32_t)seen, parts = pool.parts.load(std::memory_order_relaxed);
        if (next >= parts) return -1;
        if (late && pool.callerFinished.load(std::memory_order_relaxed) > 0) return -1;
        if (pool.claims.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel)) return next;
    }
}

// Runs parts of call `call` until none is left for this thread. The last part to finish tells the
// caller under the lock, so that the caller cannot miss it between its check and its sleep.
static void takeParts(uint32_t call, bool caller) {
    bool tookOne = false;
    for (int part; (part = claimPart(call, !caller && !tookOne)) >= 0; tookOne = true) {
        const std::function<void(int)>& work = *pool.work;
        std::exception_ptr failure;
        insidePart = true;
        try {
            work(part);
        } catch (...) {
            failure = std::current_exception();
        }
        insidePart = false;
        if (failure) {
            std::lock_guard<std::mutex> held(pool.lock);
            if (!pool.failure) pool.failure = failure;
        }
        if (caller) pool.callerFinished.fetch_add(1, std::memory_order_relaxed);
        if (pool.unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> held(pool.lock);
            pool.finished.notify_one();
        }
    }
}

static int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Spins until done(), or until spinLimit has passed; true when done() came true. The clock is read
// every 16 rounds only (a pause is some tens of nanoseconds).
template <typename Done> static bool spinUntil(const Done& done) {
    const auto until = std::chrono::steady_clock::now() + spinLimit;
    for (int round = 1;; ++round) {
        if (done()) return true;
#if defined(__SSE2__)
        _mm_pause();
#endif
        if (round % 16 == 0 && std::chrono::steady_clock::now() >= until) return false;
    }
}

// The next call is watched for for a moment, then slept for. `seen` is the last call this helper has
// looked at: one started during a call helps with that call at once.
static void helperLoop(uint32_t seen) {
    for (;;) {
        if (!spinUntil(
                [&] { return pool.generation.load(std::memory_order_acquire) != seen || pool.stop; })) {
            std::unique_lock<std::mutex> held(pool.lock);
            ++pool.sleeping;
            pool.wake.wait(held, [&] { return pool.stop || pool.generation != seen; });
            --pool.sleeping;
        }
        if (pool.stop) return;
        seen = pool.generation.load(std::memory_order_acquire);
        if (const int64_t sent = pool.pingSentNs.load()) { // the first to come answers
            int64_t unanswered = 0;
            pool.pingLatencyNs.compare_exchange_strong(unanswered, std::max<int64_t>(1, nowNs() - sent));
        }
        takeParts(seen, false);
    }
}

// Starts helpers until there are `wanted`; a thread that cannot be started leaves its share to the
// others. Called with the pool's lock held.
static void startHelpers(int wanted) {
    while ((int)pool.helpers.size() < wanted) {
        try {
            pool.helpers.emplace_back(helperLoop, pool.generation.load());
        } catch (const std::system_error&) {
            return;
        }
    }
}

// Posts the call: its work and counts first, then its claims, then its number, each published by the
// next; wakes only the helpers the parts can use beyond those still watching (none is busy, since no
// call runs), not every one an earlier, larger call started. Called with the lock held; returns the
// call's number and how many helpers to wake.
static uint32_t postCall(int parts, int cores, const std::function<void(int)>& work, int& toWake) {
    const int wanted = std::min(std::min(parts, cores), maxParts) - 1; // helpers beside the caller
    startHelpers(wanted);
    const uint32_t call = pool.generation.load() + 1;
    pool.running = true;
    pool.work = &work;
    pool.failure = nullptr;
    pool.parts.store(parts, std::memory_order_relaxed);
    pool.callerFinished.store(0, std::memory_order_relaxed);
    pool.unfinished.store(parts, std::memory_order_relaxed);
    pool.claims.store((Claims)call << 32, std::memory_order_release);
    pool.generation.store(call, std::memory_order_release);
    const int watching = (int)pool.helpers.size() - pool.sleeping;
    toWake = std::max(0, std::min(pool.sleeping, wanted - watching));
    return call;
}

// While the helpers are late, whether this call may share its parts again: a ping was answered within
// half the longest call run alone since, so that they would have had half of such a call to share.
// Every pingInterval calls that may not, a new ping goes out: a new number with no part to take, and
// the sleeping helpers woken for it. Called with the lock held.
static bool helpersBackInTime(int& toWake) {
    const int64_t latency = pool.pingLatencyNs.load();
    if (latency > 0 && latency < pool.longestCallNs / 2) {
        pool.helpersLate = false;
        pool.pingSentNs = 0;
        return true;
    }
    if (++pool.inlineCalls % pool.pingInterval == 0) {
        pool.pingLatencyNs = 0;
        pool.pingSentNs = nowNs();
        pool.longestCallNs = 0;
        pool.generation.store(pool.generation.load() + 1, std::memory_order_release);
        toWake = pool.sleeping;
    }
    return false;
}

// The parts on the calling thread, its length kept for the next ping's verdict.
static void runTimedInline(int parts, const std::function<void(int)>& work, std::exception_ptr& failure) {
    const int64_t began = nowNs();
    runInline(parts, work, failure);
    std::lock_guard<std::mutex> held(pool.lock);
    pool.longestCallNs = std::max(pool.longestCallNs, nowNs() - began);
}

// A call shared with the helpers. The helpers are late when the call took longer than all its parts at
// the pace of the caller's own would have: it would have been sooner alone.
static void runShared(int parts, int cores, const std::function<void(int)>& work,
                      std::unique_lock<std::mutex>& held, std::exception_ptr& failure) {
    int toWake = 0;
    const uint32_t call = postCall(parts, cores, work, toWake);
    held.unlock();
    for (int woken = 0; woken < toWake; ++woken) pool.wake.notify_one();
    const int64_t began = nowNs();
    takeParts(call, true);
    const int64_t ownDone = nowNs();
    auto allDone = [] { return pool.unfinished.load(std::memory_order_acquire) == 0; };
    if (!allDone()) spinUntil(allDone); // the helpers' last parts often end within the spin
    held.lock();
    pool.finished.wait(held, allDone);
    const int own = pool.callerFinished.load(std::memory_order_relaxed);
    const int64_t tookNs = nowNs() - began, aloneNs = own > 0 ? (ownDone - began) / own * parts : 0;
    if (own == 0 || tookNs <= aloneNs) {
        pool.sharedInTime += 1;
    } else {
        const bool soonAgain = pool.sharedInTime < sharedCallsToTrust && pool.pingInterval > 0;
        pool.pingInterval = soonAgain ? std::min(2 * pool.pingInterval, mostPingEvery) : pingEvery;
        pool.sharedInTime = 0;
        pool.helpersLate = true;
        pool.inlineCalls = 0;
        pool.pingLatencyNs = 0;
        pool.pingSentNs = 0;
    }
    pool.running = false;
    pool.work = nullptr;
    failure = pool.failure;
    pool.failure = nullptr;
}

void runParts(int parts, const std::function<void(int)>& work) {
    if (parts <= 0) return;
    static const int cores = usableCoreCount();
    std::exception_ptr failure;
    std::unique_lock<std::mutex> held(pool.lock);
    int toWake = 0;
    if (pool.running || insidePart || parts == 1 || cores == 1) {
        held.unlock();
        runInline(parts, work, failure);
    } else if (pool.helpersLate && !helpersBackInTime(toWake)) {
        held.unlock();
        for (int woken = 0; woken < toWake; ++woken) pool.wake.notify_one();
        runTimedInline(parts, work, failure);
    } else {
        runShared(parts, cores, work, held, failure);
        held.unlock();
    }
    if (failure) std::rethrow_exception(failure);
}
