// world/part_runner.cpp — the helper threads that share a world-mesh build.
//
// One mutex guards every field of the pool and one condition variable wakes the helpers: a call
// publishes its work under a new generation number, and helpers and caller then take part numbers one
// at a time under the mutex until none are left. Waking a sleeping thread takes about as long as one
// stage's part (on a busy machine far longer), and a build runs its stages within microseconds of each
// other, so a helper that has finished watches for the next call before it sleeps on the condition
// variable: while a PartRunWindow is open (a build opens one for the few hundred microseconds of its
// stages), and otherwise for at most spinLimit. The caller waits for the last part the same way. So
// between builds (30 ms apart in the game) every helper sleeps and an idle pool costs the renderer's
// cores nothing. The watching does not yield: on a busy machine a yielding thread can lose its core for
// a whole time slice, far longer than a stage.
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

struct PartPool {
    std::mutex lock;                     // guards every field below and the call in progress
    std::condition_variable wake;        // helpers: a new generation was posted, or stop
    std::condition_variable finished;    // caller: the last part of its generation has finished
    bool running = false;                // a call owns the pool
    bool stop = false;                   // the program is ending: helpers leave their loop
    std::atomic<uint64_t> generation{0}; // calls posted so far (written under the lock); a helper works only
                                         // on a generation it has not seen
    std::atomic<int> windows{0};         // open PartRunWindows (written under the lock)
    const std::function<void(int)>* work = nullptr; // the running call's; read only while parts are unclaimed
    int parts = 0;                                  // parts of the running call
    int nextPart = 0;                               // first part no thread has taken yet
    std::atomic<int> unfinished{0};   // parts that have not returned yet (written under the lock)
    std::exception_ptr failure;       // the first exception a part of the running call threw
    std::vector<std::thread> helpers; // joined when the program ends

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

// The longest a thread watches for the pool's next event outside a window before it sleeps.
constexpr std::chrono::microseconds spinLimit(50);

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Every part of the call at the pool's current generation on the calling thread, in order; an exception
// is kept rather than thrown, so that the caller always learns of it after all parts have finished.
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

// Takes parts of the running call until none are left. Called with `held` locked; returns with it
// locked. The work pointer is read only while a part is still untaken, so once the caller has seen
// its last part finish no thread reads it again.
static void takeParts(std::unique_lock<std::mutex>& held) {
    while (pool.nextPart < pool.parts) {
        const int part = pool.nextPart++;
        const std::function<void(int)>& work = *pool.work;
        held.unlock();
        std::exception_ptr failure;
        insidePart = true;
        try {
            work(part);
        } catch (...) {
            failure = std::current_exception();
        }
        insidePart = false;
        held.lock();
        if (failure && !pool.failure) pool.failure = failure;
        if (--pool.unfinished == 0) pool.finished.notify_one();
    }
}

// Spins until done(), or until no window is open and spinLimit has passed, without the lock; true when
// done() came true. The clock is
// read every 64 rounds only.
template <typename Done> static bool spinUntil(const Done& done) {
    const auto until = std::chrono::steady_clock::now() + spinLimit;
    for (int round = 1;; ++round) {
        if (done()) return true;
#if defined(__SSE2__)
        _mm_pause();
#endif
        if (round % 64 == 0 && pool.windows == 0 && std::chrono::steady_clock::now() >= until) return false;
    }
}

// The next call is watched for without the lock for a moment, then slept for; the lock is taken again
// before anything of the pool is read, so the watching decides only how soon a helper notices a call,
// never what it does.
static void helperLoop() {
    std::unique_lock<std::mutex> held(pool.lock);
    for (uint64_t seen = pool.generation;;) {
        held.unlock();
        spinUntil([&] { return pool.generation != seen || pool.stop; });
        held.lock();
        pool.wake.wait(held, [&] { return pool.stop || pool.generation != seen || pool.windows > 0; });
        if (pool.stop) return;
        if (pool.generation == seen) continue; // a window is open and its next call not posted yet
        seen = pool.generation;
        takeParts(held);
    }
}

// Starts helpers until there are `wanted`; a thread that cannot be started leaves its share to the
// others. Called with the pool's lock held.
static void startHelpers(int wanted) {
    while ((int)pool.helpers.size() < wanted) {
        try {
            pool.helpers.emplace_back(helperLoop);
        } catch (const std::system_error&) {
            return;
        }
    }
}

void runParts(int parts, const std::function<void(int)>& work) {
    if (parts <= 0) return;
    static const int cores = usableCoreCount();
    std::exception_ptr failure;
    std::unique_lock<std::mutex> held(pool.lock);
    if (pool.running || insidePart || parts == 1 || cores == 1) {
        held.unlock();
        runInline(parts, work, failure);
        if (failure) std::rethrow_exception(failure);
        return;
    }
    startHelpers(std::min(std::min(parts, cores), maxParts) - 1);
    pool.running = true;
    pool.work = &work;
    pool.parts = parts;
    pool.nextPart = 0;
    pool.unfinished = parts;
    pool.failure = nullptr;
    ++pool.generation;
    pool.wake.notify_all();
    takeParts(held);
    if (pool.unfinished > 0) { // the helpers' last parts usually end within the spin
        held.unlock();
        spinUntil([] { return pool.unfinished.load() == 0; });
        held.lock();
    }
    pool.finished.wait(held, [] { return pool.unfinished == 0; });
    pool.running = false;
    pool.work = nullptr;
    failure = pool.failure;
    pool.failure = nullptr;
    held.unlock();
    if (failure) std::rethrow_exception(failure);
}

// Opening a window wakes the sleeping helpers already, so that their wake-up overlaps whatever the
// caller does before its first call.
PartRunWindow::PartRunWindow() {
    {
        std::lock_guard<std::mutex> held(pool.lock);
        ++pool.windows;
    }
    pool.wake.notify_all();
}

PartRunWindow::~PartRunWindow() {
    std::lock_guard<std::mutex> held(pool.lock);
    --pool.windows;
}
