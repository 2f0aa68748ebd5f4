// world/part_runner.cpp — the helper threads that share a world-mesh build.
//
// One mutex guards the running call: its number, work, part counter, the count of its parts that have
// not finished, and whether the caller has finished one. Helpers and caller take part numbers and
// count finished parts under it, so that every sleep on a condition variable checks its condition under
// the same mutex that every change of it is made under: no wake-up can fall between a check and a
// sleep, whatever the order in which the threads come. A notify is always sent with the mutex held.
//
// The caller never waits for a helper to wake: it starts on the parts at once and takes every part no
// helper has begun. A helper that comes after the caller finished a part is late (on a busy machine a
// woken thread may wait a whole time slice for a core) and takes none: the caller would only end up
// waiting for it. Once the last part is handed out nobody spins for more than spinLimit: a helper
// watches that long for the next call and then sleeps; the caller watches that long for the helpers'
// last parts and then sleeps until the last one tells it. A spinning thread takes the core from the
// very work it waits for when the machine is busy. Only inside a PartRunWindow (a build's stages, a
// few microseconds apart) does a helper watch for the next call longer, up to windowSpinLimit, and
// never once the window has closed: a helper that slept through the gap would come to every stage
// late, since waking a sleeping thread takes about as long as a stage's part. The watching reads two atomic
// copies of fields (written under the mutex) and only ends early; every decision is made under the mutex.
//
// On a busy machine a woken helper may wait a time slice for its core, far longer than a build's
// stage, and a stage that waits for such a helper's part is slower than the caller alone. So every
// call site (told by the type of its work) keeps how long a part took, smoothed, when its calls were
// shared and when they ran on the caller alone; its calls go the faster way, and now and then one goes
// the other (a probe: one call in 32 after the verdict changed, ever fewer while probes bear it out),
// so that a change of load is seen. The helpers of a site that runs alone are not woken and cost
// nothing.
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

// How the calls of one call site went: the time of a part, smoothed, shared and alone.
struct SiteRecord {
    size_t site = 0;         // the hash of the work's type; 0 for a slot not used yet
    int64_t sharedNs = 0;    // a part's share of a shared call's length, 0 for not measured yet
    int64_t aloneNs = 0;     // the same for calls run on the caller alone
    uint32_t calls = 0;      // calls of the site since its last probe
    uint32_t probeAfter = 0; // calls between two probes: doubles while the probes bear the verdict out
};

constexpr int siteSlots = 32; // call sites kept (a build has fewer); one more takes an old one's slot

struct PartPool {
    std::mutex lock;                  // guards every field below (the atomics are written under it too)
    std::condition_variable wake;     // helpers: a new call was posted, or stop
    std::condition_variable finished; // caller: the last part of its call has finished
    bool running = false;             // a call owns the pool
    bool stop = false;                // the program is ending: helpers leave their loop
    std::atomic<uint64_t> posted{0};  // calls posted so far; the running call's number
    const std::function<void(int)>* work = nullptr; // the running call's
    int parts = 0;                                  // parts of the running call
    int nextPart = 0;                               // first part no thread has taken yet
    std::atomic<int> unfinished{0};                 // parts of the running call that have not returned yet
    bool callerFinishedOne = false;                 // from then on a helper that has taken no part is late
    std::atomic<int> windows{0};                    // open PartRunWindows
    int sleeping = 0;                               // helpers waiting on wake
    int toWake = 0;                                 // sleeping helpers the running call still wants woken
    std::exception_ptr failure;                     // the first exception a part of the running call threw
    std::vector<std::thread> helpers;               // joined when the program ends
    SiteRecord sites[siteSlots];                    // the call sites seen, in the order first seen
    uint32_t nextEvicted = 0;                       // where a site that finds every slot taken goes
    bool alwaysShare = false;                       // sharePartsAlways

    ~PartPool() {
        {
            std::lock_guard<std::mutex> held(lock);
            stop = true;
            wake.notify_all();
        }
        for (std::thread& helper : helpers) helper.join();
    }
};

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

PartPool pool;
thread_local bool insidePart = false; // this thread is running a part: a call from it runs inline

// The longest a thread watches for the pool's next event, without the mutex, before it sleeps: the
// caller for the helpers' last parts, and a helper for the next call; inside a window a helper watches
// for the next call up to windowSpinLimit, as long as the window stays open.
constexpr std::chrono::microseconds spinLimit(4), windowSpinLimit(50);

// One call in probeEvery of a site goes the way that is slower for it (a probe), to see whether it
// still is; each probe that finds it so doubles the calls to the next, up to mostProbeEvery, since on
// a busy machine a shared probe costs a few of the site's calls alone.
constexpr uint32_t probeEvery = 32, mostProbeEvery = 4096;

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

// Whether this thread may take a part of call `call` now. A helper that has taken none of it yet is
// late once the caller has finished a part. Called with the mutex held.
static bool partForThisThread(uint64_t call, bool late) {
    return pool.posted.load(std::memory_order_relaxed) == call && pool.nextPart < pool.parts &&
           !(late && pool.callerFinishedOne);
}

// Takes parts of call `call` until none is left for this thread. Called with `held` locked, returns
// with it locked. A part is counted as finished under the mutex, and the last one wakes the caller
// before the mutex is let go, so the caller sees either the count at zero or the notify. The call
// number is checked on every part: once a helper's last part has let the caller finish, the next call
// may already be posted, and that one this helper has not looked at.
static void takeParts(std::unique_lock<std::mutex>& held, uint64_t call, bool caller) {
    for (bool late = !caller; partForThisThread(call, late); late = false) {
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
        if (caller) pool.callerFinishedOne = true;
        if (pool.unfinished.fetch_sub(1, std::memory_order_release) == 1) pool.finished.notify_all();
    }
}

// Spins until done(), or until `limit` has passed, without the mutex; true when done() came true.
// The clock is read every 16 rounds only (a pause is some tens of nanoseconds).
template <typename Done> static bool spinUntil(const Done& done, std::chrono::microseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (int round = 1;; ++round) {
        if (done()) return true;
#if defined(__SSE2__)
        _mm_pause();
#endif
        if (round % 16 == 0 && std::chrono::steady_clock::now() >= until) return false;
    }
}

// A helper's life: watch for the next call for a moment, then sleep for it; take what parts of it are
// left. `seen` is the last call it has looked at. The caller wakes one sleeping helper only and each
// helper woken passes the wake on while parts are left, so that the caller spends one wake-up's
// system call before its first part however many helpers the call wants.
static void helperLoop(uint64_t seen) {
    std::unique_lock<std::mutex> held(pool.lock);
    for (;;) {
        held.unlock();
        const bool inWindow = pool.windows.load(std::memory_order_relaxed) > 0;
        spinUntil(
            [&] {
                return pool.posted.load(std::memory_order_relaxed) != seen ||
                       (inWindow && pool.windows.load(std::memory_order_relaxed) == 0);
            },
            inWindow ? windowSpinLimit : spinLimit);
        held.lock();
        ++pool.sleeping;
        pool.wake.wait(held,
                       [&] { return pool.stop || pool.posted.load(std::memory_order_relaxed) != seen; });
        --pool.sleeping;
        if (pool.stop) return;
        seen = pool.posted.load(std::memory_order_relaxed);
        if (pool.toWake > 0 && pool.sleeping > 0 && pool.nextPart + 1 < pool.parts) {
            --pool.toWake;
            pool.wake.notify_one();
        }
        takeParts(held, seen, false);
    }
}

// Starts helpers until there are `wanted`; a thread that cannot be started leaves its share to the
// others. Called with the mutex held; true when it started one.
static bool startHelpers(int wanted) {
    const size_t before = pool.helpers.size();
    while ((int)pool.helpers.size() < wanted) {
        try {
            pool.helpers.emplace_back(helperLoop, pool.posted.load(std::memory_order_relaxed));
        } catch (const std::system_error&) {
            break;
        }
    }
    return pool.helpers.size() > before;
}

// Posts the call and wakes the first of the sleeping helpers its parts can use beside the caller (those
// still watching need none). Called with the mutex held. A notify too many costs only a wake-up, one
// too few only a helper: the caller takes every part no helper has. `started` tells whether helpers
// were started for it.
static uint64_t postCall(int parts, int cores, const std::function<void(int)>& work, bool& started) {
    const int wanted = std::min(std::min(parts, cores), maxParts) - 1; // helpers beside the caller
    started = startHelpers(wanted);
    pool.running = true;
    pool.work = &work;
    pool.parts = parts;
    pool.nextPart = 0;
    pool.unfinished.store(parts, std::memory_order_relaxed);
    pool.callerFinishedOne = false;
    pool.failure = nullptr;
    const uint64_t call = pool.posted.load(std::memory_order_relaxed) + 1;
    pool.posted.store(call, std::memory_order_relaxed);
    const int watching = (int)pool.helpers.size() - pool.sleeping;
    pool.toWake = std::max(0, std::min(pool.sleeping, wanted - watching));
    if (pool.toWake > 0) {
        --pool.toWake;
        pool.wake.notify_one();
    }
    return call;
}

// A call shared with the helpers: the caller takes parts like a helper, then waits for those the
// helpers hold, first watching without the mutex, then asleep. Called with the mutex held; returns with
// it held and the pool free again; true when helpers were started for it.
static bool runShared(int parts, int cores, const std::function<void(int)>& work,
                      std::unique_lock<std::mutex>& held, std::exception_ptr& failure) {
    bool started = false;
    const uint64_t call = postCall(parts, cores, work, started);
    takeParts(held, call, true);
    auto allDone = [] { return pool.unfinished.load(std::memory_order_acquire) == 0; };
    if (!allDone()) { // the helpers' last parts often end within the spin
        held.unlock();
        spinUntil(allDone, spinLimit);
        held.lock();
    }
    pool.finished.wait(held, allDone);
    pool.running = false;
    pool.work = nullptr;
    failure = pool.failure;
    pool.failure = nullptr;
    return started;
}

// The record of the call site of `work`: its own slot, else a free one, else the one after the slot
// taken last, which then starts measuring anew.
static SiteRecord& siteOf(const std::function<void(int)>& work) {
    const size_t site = work.target_type().hash_code() | 1; // never 0, the free slot's
    for (SiteRecord& record : pool.sites)
        if (record.site == site || record.site == 0) {
            record.site = site;
            return record;
        }
    SiteRecord& record = pool.sites[pool.nextEvicted++ % siteSlots];
    record = SiteRecord{site, 0, 0, 0, 0};
    return record;
}

// Whether sharing has been the faster way for the site.
static bool sharingFaster(const SiteRecord& record) { return record.sharedNs <= record.aloneNs; }

// Whether the next call of the site is shared: each way is measured once first, then the faster one
// is taken but for the probes; `probe` tells whether this call is one. Called with the mutex held.
static bool shareNextCall(SiteRecord& record, bool& probe) {
    probe = false;
    if (record.sharedNs == 0 || pool.alwaysShare) return true;
    if (record.aloneNs == 0) return false;
    if (record.probeAfter == 0) record.probeAfter = probeEvery;
    probe = ++record.calls >= record.probeAfter;
    if (probe) record.calls = 0;
    return probe != sharingFaster(record);
}

// A part's time in a call of `parts` parts that took `tookNs`, into a smoothed figure (a quarter of the
// new one): a single call that lost its core for a time slice does not turn a site around.
static void keepPartTime(int64_t& smoothedNs, int64_t tookNs, int parts) {
    const int64_t partNs = std::max<int64_t>(1, tookNs / parts);
    smoothedNs = smoothedNs == 0 ? partNs : std::max<int64_t>(1, (3 * smoothedNs + partNs) / 4);
}

// A call that owns the pool, shared or alone as its site does best, and timed for it; not a call that
// started threads, which would make sharing look slow for a long while. Called with `held` locked;
// returns with it locked.
static void runTimed(int parts, int cores, const std::function<void(int)>& work,
                     std::unique_lock<std::mutex>& held, std::exception_ptr& failure) {
    bool probe = false;
    const bool shared = shareNextCall(siteOf(work), probe);
    const auto began = std::chrono::steady_clock::now();
    if (shared) {
        if (runShared(parts, cores, work, held, failure)) return;
    } else {
        pool.running = true; // so that another thread's call meanwhile runs inline, as beside a shared one
        held.unlock();
        runInline(parts, work, failure);
        held.lock();
        pool.running = false;
    }
    const int64_t tookNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - began)
            .count();
    SiteRecord& record = siteOf(work); // the same record: no other call could take the pool meanwhile
    const bool wasFaster = sharingFaster(record);
    keepPartTime(shared ? record.sharedNs : record.aloneNs, tookNs, parts);
    if (sharingFaster(record) != wasFaster) { // the load changed: look again soon
        record.probeAfter = probeEvery;
        record.calls = 0;
    } else if (probe) {
        record.probeAfter = std::min(2 * record.probeAfter, mostProbeEvery);
    }
}

void runParts(int parts, const std::function<void(int)>& work) {
    if (parts <= 0) return;
    static const int cores = usableCoreCount();
    std::exception_ptr failure;
    if (insidePart || parts == 1 || cores == 1) {
        runInline(parts, work, failure);
    } else {
        std::unique_lock<std::mutex> held(pool.lock);
        if (pool.running) {
            held.unlock();
            runInline(parts, work, failure);
        } else {
            runTimed(parts, cores, work, held, failure);
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void sharePartsAlways(bool always) {
    std::lock_guard<std::mutex> held(pool.lock);
    pool.alwaysShare = always;
}

// A window wakes nobody: where the build's calls run alone (a busy machine) the helpers stay asleep.
PartRunWindow::PartRunWindow() {
    std::lock_guard<std::mutex> held(pool.lock);
    pool.windows.fetch_add(1, std::memory_order_relaxed);
}

PartRunWindow::~PartRunWindow() {
    std::lock_guard<std::mutex> held(pool.lock);
    pool.windows.fetch_sub(1, std::memory_order_relaxed);
}
