// The swap-timestamp probe loaded into the real game: the start-up figures read from its lines the menu's
// first swap, the moment the game took Return and the first game frame after it, so its lines must be
// whole, in order and on the clocks it names.
#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace {

struct ProbeSwap {
    long index;
    double beganMs, endedMs; // since the process start
    long long wallUs;        // when the swap returned, µs since the epoch
};

struct ProbeLog {
    std::vector<ProbeSwap> swaps;
    std::vector<double> returnMs; // the first Return key-down taken, since the start
    std::vector<long long> returnWallUs;
    int malformed = 0; // lines that are neither
};

ProbeLog readProbe(const std::string& path) {
    ProbeLog log;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "swap") {
            ProbeSwap swap{};
            if (fields >> swap.index >> swap.beganMs >> swap.endedMs >> swap.wallUs) {
                log.swaps.push_back(swap);
                continue;
            }
        } else if (kind == "return") {
            double ms;
            long long wallUs;
            if (fields >> ms >> wallUs) {
                log.returnMs.push_back(ms);
                log.returnWallUs.push_back(wallUs);
                continue;
            }
        }
        ++log.malformed;
    }
    return log;
}

long long wallClockUs() {
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_usec;
}

// Swaps numbered from 0 without a gap, each ending after it began and after the one before.
void expectOrderedSwaps(const ProbeLog& log) {
    for (size_t i = 0; i < log.swaps.size(); ++i) {
        const ProbeSwap& swap = log.swaps[i];
        EXPECT_EQ(swap.index, static_cast<long>(i));
        EXPECT_LE(swap.beganMs, swap.endedMs) << "swap " << i;
        if (i > 0) {
            EXPECT_LE(log.swaps[i - 1].endedMs, swap.beganMs) << "swap " << i;
        }
    }
}

} // namespace

class SwapProbeSession : public GameSession {
  protected:
    std::string path;

    void SetUp() override {
        // A sanitized game must load its runtime before any other library, so it cannot take the probe.
        const char* other = std::getenv("E2E_GAME_EXECUTABLE");
        if (other && *other) GTEST_SKIP() << "the probe needs the plain build";
        GameSession::SetUp();
        std::filesystem::create_directories(TEST_OUTPUT_DIR);
        path = std::string(TEST_OUTPUT_DIR) + "/swap_probe_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        std::remove(path.c_str());
    }

    // Starts the game with the probe, the given extra environment and waits for the main menu.
    void launchProbed(std::vector<std::string> environment) {
        environment.push_back(std::string("LD_PRELOAD=") + SWAP_PROBE_LIBRARY);
        environment.push_back("SWAP_PROBE_FILE=" + path);
        game = startGame(server, environment);
        ASSERT_GT(game, 0);
        awaitMainMenu();
    }
};

// With the driver's start stamp the times are measured from it to the microsecond; the menu's swaps come
// first, then the Return, then the game's frames.
TEST_F(SwapProbeSession, TimesTheMenuTheReturnKeyAndTheGameFramesFromTheGivenStart) {
    const long long startUs = wallClockUs();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "SWAP_PROBE_START_US=%lld.%06lld", startUs / 1000000,
                  startUs % 1000000);
    launchProbed({stamp});
    chooseNew();
    ProbeLog log;
    waitUntil([&] { // a few game frames after the key
        log = readProbe(path);
        return !log.returnMs.empty() && log.swaps.size() > 3 && log.swaps.back().beganMs > log.returnMs[0];
    });

    EXPECT_EQ(log.malformed, 0);
    ASSERT_FALSE(log.swaps.empty());
    expectOrderedSwaps(log);
    for (const ProbeSwap& swap : log.swaps)
        EXPECT_NEAR(swap.endedMs, (swap.wallUs - startUs) / 1e3, 0.01) << "swap " << swap.index;
    EXPECT_GT(log.swaps[0].beganMs, 0);

    ASSERT_EQ(log.returnMs.size(), 1u) << "only the first Return is noted";
    EXPECT_NEAR(log.returnMs[0], (log.returnWallUs[0] - startUs) / 1e3, 0.01);
    EXPECT_LT(log.swaps[0].endedMs, log.returnMs[0]) << "the menu swapped before the key";
    EXPECT_GT(log.swaps.back().beganMs, log.returnMs[0]) << "no game frame after the key";
}

// Without a stamp the start is the kernel's, as fine as a clock tick: the menu's first swap is then placed
// within a few ticks of where the test's own clock puts it.
TEST_F(SwapProbeSession, FallsBackOnTheKernelsProcessStart) {
    const long long launchedUs = wallClockUs();
    launchProbed({});
    const ProbeLog log = readProbe(path);

    EXPECT_EQ(log.malformed, 0);
    ASSERT_FALSE(log.swaps.empty());
    expectOrderedSwaps(log);
    EXPECT_TRUE(log.returnMs.empty());
    EXPECT_NEAR(log.swaps[0].endedMs, (log.swaps[0].wallUs - launchedUs) / 1e3, 30);
}
