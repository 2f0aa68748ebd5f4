// A soak of the real game: seeded random input of every kind the game takes, for a while, on a private X
// server. The game must survive it, end with status 0 on a close request, and hold its resident memory
// flat once warmed up. Not part of ctest; the test command runs it against the sanitized build.
//   SOAK_SECONDS=600 SOAK_SEED=1234 ./build/tests/soak_test
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace {

long environmentNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// VmRSS of the process in KiB; 0 once it is gone.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Builds xdotool command lines from the seeded generator. Every key the game reads, plain and with each
// modifier; Escape only plain, in menuVisit, which always finds its way back out (a random Return in the
// options menu could choose "Quit").
class InputStorm {
  public:
    explicit InputStorm(unsigned seed) : random(seed) {}

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::string keyPress() {
        static const char* keys[] = {"Up",    "Down",  "Left",   "Right",       "Prior",    "Next",
                                     "equal", "minus", "KP_Add", "KP_Subtract", "Return",   "space",
                                     "a",     "Tab",   "F1",     "Home",        "BackSpace"};
        static const char* modifiers[] = {"",           "ctrl+",    "shift+", "alt+", "ctrl+shift+",
                                          "Control_R+", "Shift_R+", "Alt_R+"};
        std::string key = keys[pick(sizeof keys / sizeof *keys)];
        std::string modifier = modifiers[pick(sizeof modifiers / sizeof *modifiers)];
        if (modifier.back() == '+' && modifier.find('_') != std::string::npos) // a right-hand modifier alone
            return "keydown " + modifier.substr(0, modifier.size() - 1) + " key " + key + " keyup " +
                   modifier.substr(0, modifier.size() - 1) + " ";
        if (pick(4) == 0) // held a while, so the per-frame motion runs
            return "keydown " + modifier + key + " sleep 0.2 keyup " + modifier + key + " ";
        return "key " + modifier + key + " ";
    }

    std::string mouse(unsigned long window, int width, int height) {
        std::ostringstream out;
        auto move = [&](int x, int y) {
            out << "mousemove --window " << window << " " << x << " " << y << " ";
        };
        int x = between(0, std::max(0, width - 1)), y = between(0, std::max(0, height - 1));
        switch (pick(5)) {
        case 0: // motion
            move(x, y);
            break;
        case 1: // a click of any button
            move(x, y);
            out << "click " << between(1, 5) << " ";
            break;
        case 2: { // a drag with the left, middle or right button
            int button = between(1, 3);
            move(x, y);
            out << "mousedown " << button << " ";
            for (int i = 0; i < 4; ++i) {
                move(between(0, std::max(0, width - 1)), between(0, std::max(0, height - 1)));
                out << "sleep 0.03 ";
                if (pick(3) == 0) out << "click " << between(4, 5) << " "; // the wheel during the drag
                if (pick(3) == 0) out << "key " << (pick(2) ? "Up" : "Down") << " ";
            }
            out << "mouseup " << button << " ";
            break;
        }
        case 3: // select around the middle, where the units start, and send them somewhere
            move(width / 2 - 60, height / 2 - 60);
            out << "mousedown 1 ";
            move(width / 2 + 60, height / 2 + 60);
            out << "sleep 0.03 mouseup 1 ";
            move(x, y);
            out << "click 3 ";
            break;
        default: // the wheel
            move(x, y);
            out << "click " << between(4, 5) << " ";
            break;
        }
        return out.str();
    }

    // Escape into the options menu, wander through it, its graphics or its sound menu, and come back to the
    // game: items are reached with Down from the framed one, so the way back is known. Each step names the
    // menu and the framed item it leads to (an empty title: the game), and the soak waits for the game
    // to show it before the next, whose keys may have to go to a new window (a full-screen toggle).
    struct MenuStep {
        std::string keys;
        std::string title;
        int current;
    };
    std::vector<MenuStep> menuVisit() {
        auto downs = [](int n) {
            std::string keys;
            for (int i = 0; i < n; ++i) keys += "key Down ";
            return keys;
        };
        // Escape opens the game menu, whose fourth item is the options.
        std::vector<MenuStep> steps = {{"key Escape", "Game_Menu", 1}, {downs(3), "Game_Menu", 4}};
        steps.push_back({"key Return", "Options", 1});
        int route = pick(4);
        if (route == 0) { // the placeholder item (Gameplay, 2) shows the menu again with it framed
            int item = 2;
            steps.push_back({downs(item - 1), "Options", item});
            steps.push_back({"key Return", "Options", item});
            steps.push_back({downs(6 - item), "Options", 6});
        } else if (route == 3) { // sound (item 4): one of its settings, then Back (Escape frames it)
            int item = between(1, 3);
            steps.push_back({downs(3), "Options", 4});
            steps.push_back({"key Return", "Sound", 1});
            if (item > 1) steps.push_back({downs(item - 1), "Sound", item});
            steps.push_back({"key Return", "Sound", item});
            steps.push_back({"key Escape", "Sound", 4});
            steps.push_back({"key Return", "Options", 4}); // Back: the Sound entry framed
            steps.push_back({downs(2), "Options", 6});
        } else if (route == 1) { // graphics: one of its seven toggles, then Back (item 8)
            int item = between(1, 7);
            steps.push_back({"key Return", "Graphics", 1});
            if (item > 1) steps.push_back({downs(item - 1), "Graphics", item});
            steps.push_back({"key Return", "Graphics", item});
            steps.push_back({downs(8 - item), "Graphics", 8});
            steps.push_back({"key Return", "Options", 1}); // Back: Graphics framed
            steps.push_back({downs(5), "Options", 6});
        } else {
            steps.push_back({downs(5), "Options", 6}); // straight to Back
        }
        steps.push_back({"key Return", "Game_Menu", 4}); // Back: Options framed
        steps.push_back({"key Escape", "", 0});          // Resume
        return steps;
    }

  private:
    std::mt19937 random;
};

} // namespace

TEST_F(GameSession, SurvivesARandomStormOfInputWithFlatMemory) {
    unsigned seed =
        (unsigned)environmentNumber("SOAK_SEED", (long)((steadyMs() + 7919 * getpid()) % 1000000));
    long seconds = environmentNumber("SOAK_SECONDS", 60);
    const char* other = std::getenv("E2E_GAME_EXECUTABLE"); // the sanitized build keeps freed memory
    bool sanitized = other && *other;
    std::printf("soak: seed %u, %ld s (replay with SOAK_SEED=%u)\n", seed, seconds, seed);
    std::fflush(stdout);
    RecordProperty("seed", (int)seed);

    launch();
    InputStorm storm(seed);
    long long start = steadyMs(), end = start + seconds * 1000;
    long long warmedUp = start + std::min<long long>(seconds * 1000 / 4, 30000);
    long long nextSample = start;
    long events = 0, menuVisits = 0, resizes = 0;
    std::string lastCommand;
    std::vector<long> warmSamples;
    long peak = 0, atWarmUp = 0;

    unsigned long current = 0;
    int width = 0, height = 0;
    // Finds the window again (a full-screen toggle replaces it) and, unless told otherwise, brings it
    // back to a usable size and the pointer inside, where keys reach it.
    auto reachWindow = [&](bool pointerInside) {
        current = latestReport(server).window;
        if (!current) current = findWindow(server, "~NameHere~", 10000);
        if (!current) return false;
        windowSize(server, current, width, height);
        if (!pointerInside) return true;
        std::string command;
        if (width < 100 || height < 100) {
            xdotool(server, lastCommand = "windowsize " + std::to_string(current) + " 800 600");
            ++resizes;
            width = 800;
            height = 600;
            if (!waitForFrames(server).frame) return false;
        }
        command += "mousemove --window " + std::to_string(current) + " " + std::to_string(width / 2) + " " +
                   std::to_string(height / 2);
        xdotool(server, lastCommand = command);
        return true;
    };

    while (steadyMs() < end) {
        ASSERT_TRUE(isRunning(game)) << "the game ended during the soak (seed " << seed << ") after: xdotool "
                                     << lastCommand;
        ASSERT_TRUE(reachWindow(false)) << "no game window (seed " << seed << ")";

        std::string command;
        int action = storm.pick(100);
        if (action < 5) { // resizes, down to 1 x 1 and beyond the 1024 x 768 screen and GL's limits
            static const int sizes[][2] = {{1, 1},       {2, 700},     {640, 480}, {800, 600},
                                           {1600, 1200}, {3000, 2000}, {300, 1},   {32767, 32767}};
            const int* size = sizes[storm.pick(sizeof sizes / sizeof *sizes)];
            command = "windowsize " + std::to_string(current) + " " + std::to_string(size[0]) + " " +
                      std::to_string(size[1]);
            ++resizes;
            events += 1;
        } else if (action < 8) {
            ASSERT_TRUE(reachWindow(true)) << "no game window (seed " << seed << ")";
            // Full screen and back, in two visits of this branch; the next input goes to the new window.
            xdotool(server, lastCommand = "key alt+Return");
            ASSERT_GT(waitForFrames(server).frame, 0) << "no frame after Alt+Return (seed " << seed << ")";
            events += 1;
        } else if (action < 16) {
            // An armed move, patrol or build tool takes the first Escape for itself: it is taken back first.
            ASSERT_GT(waitForFrames(server).frame, 0) << "no frame before a menu visit (seed " << seed << ")";
            if (latestReport(server).number("armed") == 1) {
                ASSERT_TRUE(reachWindow(true)) << "no game window (seed " << seed << ")";
                xdotool(server, lastCommand = "key Escape");
                ASSERT_GT(
                    waitForReport(server, [](const FrameReport& r) { return r.number("armed") == 0; }).frame,
                    0)
                    << "Escape did not take back the armed order (seed " << seed << ")";
            }
            for (const InputStorm::MenuStep& step : storm.menuVisit()) {
                ASSERT_TRUE(reachWindow(true)) << "no game window (seed " << seed << ")";
                xdotool(server, lastCommand = step.keys);
                const ReportTest shown = step.title.empty() ? ReportTest(inGame) : inMenu(step.title);
                ASSERT_GT(waitForFrames(server).frame, 0)
                    << "no frame after " << step.keys << " (seed " << seed << ")";
                ASSERT_GT(waitForReport(server,
                                        [&](const FrameReport& r) {
                                            return shown(r) && (step.title.empty() ||
                                                                r.number("current") == step.current);
                                        })
                              .frame,
                          0)
                    << "no " << (step.title.empty() ? "game" : step.title) << " after " << step.keys
                    << " (seed " << seed << ")";
                events += 4;
            }
            ++menuVisits;
        } else {
            ASSERT_TRUE(reachWindow(true)) << "no game window (seed " << seed << ")";
            for (int i = 0; i < 8; ++i) {
                command += storm.pick(2) ? storm.keyPress() : storm.mouse(current, width, height);
                events += 2;
            }
        }
        xdotool(server, lastCommand = command);
        if (std::getenv("SOAK_TRACE")) std::printf("%dx%d: %s\n", width, height, command.c_str());

        if (steadyMs() >= nextSample) {
            long rss = residentKiB(game);
            peak = std::max(peak, rss);
            if (steadyMs() >= warmedUp) {
                if (warmSamples.empty()) atWarmUp = rss;
                warmSamples.push_back(rss);
            }
            nextSample = steadyMs() + 1000;
        }
    }

    ASSERT_TRUE(isRunning(game)) << "seed " << seed;
    long final = residentKiB(game);
    std::printf("soak: %ld events, %ld menu visits, %ld resizes; resident memory %ld KiB after warm-up, "
                "peak %ld KiB, final %ld KiB\n",
                events, menuVisits, resizes, atWarmUp, peak, final);
    std::fflush(stdout);

    if (!sanitized && warmSamples.size() >= 4) {
        // Flat: the late samples stay within a margin of the early ones after warm-up. The window's own
        // buffers change with its size, so compare medians, not single samples.
        size_t half = warmSamples.size() / 2;
        std::vector<long> early(warmSamples.begin(), warmSamples.begin() + half);
        std::vector<long> late(warmSamples.begin() + half, warmSamples.end());
        std::nth_element(early.begin(), early.begin() + early.size() / 2, early.end());
        std::nth_element(late.begin(), late.begin() + late.size() / 2, late.end());
        EXPECT_LT(late[late.size() / 2], early[early.size() / 2] + 48 * 1024)
            << "resident memory kept growing (seed " << seed << ")";
    }
    EXPECT_EQ(closeAndWait(), 0) << "seed " << seed;
}
