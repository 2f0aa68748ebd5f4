// The parts runner: every part exactly once whatever the count, calls from inside a part and from
// several threads at once, exceptions, calls in quick succession, a stress of all of these on few
// cores, and no spinning once the parts are handed out.
#include "world/part_runner.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "sim/core_count.h"
#include "tests/support/pinned_threads.h"

namespace {

// Runs `parts` parts that count their own runs, and checks each ran once.
void expectEachPartOnce(int parts) {
    std::vector<std::atomic<int>> runs((size_t)std::max(parts, 0));
    runParts(parts, [&](int p) {
        ASSERT_GE(p, 0);
        ASSERT_LT(p, parts);
        runs[(size_t)p].fetch_add(1);
    });
    for (int p = 0; p < parts; ++p) EXPECT_EQ(runs[(size_t)p].load(), 1) << "part " << p << " of " << parts;
}

// CPU time of the whole process so far, in seconds.
double processSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    return x ^ (x >> 16);
}

// One caller's share of the stress: `calls` calls of 2 to 13 parts, each part working for a different
// while (up to a few microseconds) and one in sixteen yielding its core (so the thread that runs it,
// often a helper, comes late to what follows), one part in seven making a nested call of three parts,
// and one call in eleven with a part that throws. Returns
// how many parts ran other than once, plus the calls whose exception went missing or came unasked.
int stressCalls(uint32_t caller, int calls) {
    int wrong = 0;
    for (int call = 0; call < calls; ++call) {
        const uint32_t seed = mix(caller * 1000003u + (uint32_t)call);
        const int parts = 2 + (int)(seed % 12);
        const int thrower = seed % 11 == 0 ? (int)((seed >> 8) % (uint32_t)parts) : -1;
        std::vector<std::atomic<int>> runs((size_t)parts * 4); // part p, then its three nested parts
        bool threw = false;
        try {
            runParts(parts, [&](int p) {
                const uint32_t h = mix(seed + (uint32_t)p);
                if (h % 16 == 0) std::this_thread::yield(); // on a busy core a yield costs a time slice
                for (volatile uint32_t spin = 0; spin < (h >> 4) % 2048;) spin = spin + 1;
                if (h % 7 == 0)
                    runParts(3, [&](int q) { runs[(size_t)(4 * p + 1 + q)].fetch_add(1); });
                else
                    for (int q = 0; q < 3; ++q) runs[(size_t)(4 * p + 1 + q)].fetch_add(1);
                runs[(size_t)(4 * p)].fetch_add(1);
                if (p == thrower) throw std::runtime_error("part failed");
            });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        if (threw != (thrower >= 0)) ++wrong;
        for (auto& r : runs) wrong += r.load() != 1;
    }
    return wrong;
}

} // namespace

TEST(PartRunner, RunsEveryPartExactlyOnceForAnyCount) {
    for (int parts = -1; parts <= maxParts; ++parts) expectEachPartOnce(parts);
    // More parts than the machine has cores, and more than a build ever asks for.
    expectEachPartOnce(4 * usableCoreCount() + 3);
    expectEachPartOnce(3 * maxParts);
}

// Calls back to back, the helpers catching each while they spin, and the same after a window woke them.
TEST(PartRunner, ManyCallsInQuickSuccessionEachFinishBeforeReturning) {
    for (bool watching : {false, true}) {
        std::unique_ptr<PartRunWindow> window(watching ? new PartRunWindow : nullptr);
        std::atomic<int> total{0};
        for (int call = 0; call < 2000; ++call) {
            const int parts = 1 + call % 9;
            std::atomic<int> done{0};
            runParts(parts, [&](int) {
                done.fetch_add(1);
                total.fetch_add(1);
            });
            ASSERT_EQ(done.load(), parts) << "call " << call;
        }
        int expected = 0;
        for (int call = 0; call < 2000; ++call) expected += 1 + call % 9;
        EXPECT_EQ(total.load(), expected) << watching;
    }
}

TEST(PartRunner, ACallFromInsideAPartRunsInline) {
    std::vector<std::atomic<int>> inner(8 * 8);
    runParts(8, [&](int outer) {
        const std::thread::id self = std::this_thread::get_id();
        runParts(8, [&](int p) {
            EXPECT_EQ(std::this_thread::get_id(), self);
            inner[(size_t)(outer * 8 + p)].fetch_add(1);
        });
    });
    for (auto& runs : inner) EXPECT_EQ(runs.load(), 1);
}

// Whatever the machine: a call from inside a part runs inline, and so does a call of one part, so the
// calls two and three deep below run inline inside an inline call on every core count; the top call
// has more parts than the runner ever has threads, so on many cores every thread runs several. Each
// part of every call runs once, and a nested call's parts on the thread of the part that made it.
TEST(PartRunner, CallsNestedInsideInlineCallsRunEveryPartOnceOnAnyMachine) {
    const int middle = 3, inner = 5; // more inner parts: a loop that a nested call upsets ends, not spins
    for (const int outer : {1, 3 * maxParts}) {
        std::vector<std::atomic<int>> runs((size_t)(outer * middle * inner));
        std::atomic<int> strayThreads{0};
        runParts(outer, [&](int a) {
            const std::thread::id self = std::this_thread::get_id();
            runParts(middle, [&](int b) {
                runParts(inner, [&](int c) {
                    if (std::this_thread::get_id() != self) strayThreads.fetch_add(1);
                    runs[(size_t)((a * middle + b) * inner + c)].fetch_add(1);
                });
                if (std::this_thread::get_id() != self) strayThreads.fetch_add(1);
            });
        });
        EXPECT_EQ(strayThreads.load(), 0) << outer;
        size_t wrong = 0, first = 0;
        for (size_t i = runs.size(); i-- > 0;)
            if (runs[i].load() != 1) ++wrong, first = i;
        EXPECT_EQ(wrong, 0u) << "of " << runs.size() << " parts below " << outer
                             << " top parts; the first: top " << first / (middle * inner) << ", middle "
                             << first / inner % middle << ", inner " << first % inner << " ran "
                             << runs[first].load() << " times";
    }
}

TEST(PartRunner, ConcurrentCallersEachGetAllTheirParts) {
    const int callers = 6, calls = 200, parts = 7;
    std::vector<std::atomic<int>> runs((size_t)(callers * parts));
    std::vector<std::thread> threads;
    for (int c = 0; c < callers; ++c)
        threads.emplace_back([&, c] {
            for (int k = 0; k < calls; ++k)
                runParts(parts, [&](int p) { runs[(size_t)(c * parts + p)].fetch_add(1); });
        });
    for (std::thread& t : threads) t.join();
    for (auto& r : runs) EXPECT_EQ(r.load(), calls);
}

TEST(PartRunner, AnExceptionReachesTheCallerAfterEveryPartHasRun) {
    for (int thrower : {0, 5, 15}) {
        std::vector<std::atomic<int>> runs(16);
        EXPECT_THROW(runParts(16,
                              [&](int p) {
                                  runs[(size_t)p].fetch_add(1);
                                  if (p == thrower) throw std::runtime_error("part failed");
                              }),
                     std::runtime_error)
            << thrower;
        for (auto& r : runs) EXPECT_EQ(r.load(), 1) << thrower;
    }
    // The runner is usable again afterwards.
    expectEachPartOnce(16);
}

TEST(PartRunner, UsableCoresCountsTheAffinityMask) {
    const int cores = usableCoreCount();
    EXPECT_GE(cores, 1);
    EXPECT_LE(cores, (int)std::max(1u, std::thread::hardware_concurrency()));
}

// Many short calls on one to four cores, from one caller and from three at once, parts that take
// different times and give up their core so that helpers come late and finish in every order against
// the caller's checks and sleeps, nested calls and exceptions; every call shared, and then as the
// runner picks: every part runs once and every call returns (a lost wake-up leaves a caller asleep
// for ever, and the test's time-out reports it).
TEST(PartRunner, ShortCallsWithLateHelpersNestedCallsAndManyCallersAllReturnOnAnyCoreCount) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) cores.push_back(c);
    // The runner counts the cores at its first call: make it here, before the pinning, so that the
    // calls below still share with helpers when this test runs alone.
    expectEachPartOnce(2);
    for (bool always : {true, false}) {
        sharePartsAlways(always);
        for (int count = 1; count <= std::min(4, (int)cores.size()); ++count) {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (int c = 0; c < count; ++c) CPU_SET(cores[(size_t)c], &some);
            pinEveryThread(some);
            for (int callers : {1, 3}) {
                std::atomic<int> wrong{0};
                std::vector<std::thread> threads;
                for (int c = 0; c < callers; ++c)
                    threads.emplace_back(
                        [&, c] { wrong += stressCalls((uint32_t)(100 * count + 10 * callers + c), 400); });
                for (std::thread& t : threads) t.join();
                EXPECT_EQ(wrong.load(), 0)
                    << count << " cores, " << callers << " callers, shared always " << always;
            }
        }
    }
    sharePartsAlways(false);
    pinEveryThread(allowed);
}

// Between builds the helpers sleep: after a burst of calls and a window, a fifth of a second of idling
// costs the process a small fraction of the helpers' time, where spinning helpers would burn all of it.
TEST(PartRunner, HelpersSleepOnceTheCallsStop) {
    if (usableCoreCount() < 2) GTEST_SKIP() << "no helpers on one core";
    {
        PartRunWindow window;
        for (int call = 0; call < 50; ++call) runParts(usableCoreCount(), [](int) {});
    }
    const double before = processSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double idle = processSeconds() - before;
    EXPECT_LT(idle, 0.04) << idle << " s of CPU while nothing was asked";
}

// Once the parts are handed out nobody spins: while one part sleeps a tenth of a second, in calls that
// follow each other as a build's stages do, the threads that finished theirs (the caller waiting for the
// last part, helpers waiting for the next call) cost the process next to nothing.
TEST(PartRunner, NobodySpinsWhileTheLastPartRuns) {
    if (usableCoreCount() < 2) GTEST_SKIP() << "no helpers on one core";
    for (int parts : {2, 4}) {
        PartRunWindow stages;
        const double before = processSeconds();
        for (int call = 0; call < 3; ++call)
            runParts(parts, [&](int p) {
                if (p == parts - 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            });
        const double used = processSeconds() - before;
        EXPECT_LT(used, 0.03) << used << " s of CPU over 0.3 s of one sleeping part, " << parts << " parts";
    }
}
