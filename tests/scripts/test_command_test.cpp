// The test command's own guard: a GL test that could not open a real X window fails, whether ctest runs
// it (with the environment tests/test_environment.cmake gives it) or a person runs gl_tests by hand
// with SDL's fallback or a windowless driver chosen. A test that passes without drawing is a defect.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/private_folders.h"

namespace {

struct CommandRun {
    int status = -1;
    std::string output; // stdout and stderr together
};

CommandRun runCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int ended = pclose(pipe);
    run.status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
    return run;
}

// No X display of any kind, and no session folder either (as over ssh or in CI).
const char* const noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ";

} // namespace

// The whole label under ctest, as the README's command runs it, but from a folder of its own so that
// its logs do not mix with the run this test is part of.
TEST(TestCommand, CtestFailsEveryGlTestWithoutADisplay) {
    const std::string scratch = freshTemporaryFolder("ctest");
    ASSERT_FALSE(scratch.empty());
    std::ofstream(scratch + "/CTestTestfile.cmake") << "subdirs(\"" BINARY_DIR "/tests\")\n";
    const CommandRun listed = runCommand("ctest --test-dir '" + scratch + "' -L gl --show-only");
    ASSERT_NE(listed.output.find("Total Tests: "), std::string::npos) << listed.output;
    ASSERT_EQ(listed.output.find("Total Tests: 0\n"), std::string::npos) << "no GL test to run";

    const CommandRun run = runCommand(std::string(noDisplay) + "ctest --test-dir '" + scratch +
                                      "' -L gl -j4 --output-on-failure");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\n0% tests passed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("gl_tests: SDL did not start"), std::string::npos) << run.output;
}

// By hand, the driver SDL falls back to or one named in SDL_VIDEODRIVER: each refused in one line.
TEST(TestCommand, GlTestsRefuseAWindowlessDriver) {
    struct Case {
        const char* environment;
        const char* said;
    } cases[] = {
        {"-u SDL_VIDEODRIVER", "gl_tests: the video driver is \"offscreen\", not x11"},
        {"SDL_VIDEODRIVER=offscreen", "gl_tests: the video driver is \"offscreen\", not x11"},
        {"SDL_VIDEODRIVER=dummy", "gl_tests: the video driver is \"dummy\", not x11"},
        {"SDL_VIDEODRIVER=x11", "gl_tests: SDL did not start"},
    };
    for (const Case& c : cases) {
        const CommandRun run =
            runCommand(std::string(noDisplay) + c.environment +
                       " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " BINARY_DIR "/tests/gl_tests");
        EXPECT_EQ(run.status, 1) << c.environment << ": " << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.environment << ": " << run.output;
        EXPECT_EQ(run.output.find("[  PASSED  ]"), std::string::npos) << c.environment << ": " << run.output;
    }
}
