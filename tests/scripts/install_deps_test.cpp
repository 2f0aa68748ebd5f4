// The install step names every tool beside its package: each must be on PATH once the step has run,
// and dpkg must say that package holds it. Its two lists: playing needs no test tool, testing needs
// everything playing needs.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string commandOutput(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int ended = pclose(pipe);
    if (status) *status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
    return out;
}

std::set<std::string> packageList(const std::string& set) {
    std::istringstream lines(commandOutput("bash " SOURCE_DIR "/scripts/install-deps.sh " + set + " --list"));
    std::set<std::string> packages;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) packages.insert(line);
    return packages;
}

} // namespace

TEST(InstallStep, EveryToolComesFromThePackageNamedForIt) {
    std::ifstream script(SOURCE_DIR "/scripts/install-deps.sh");
    std::stringstream text;
    text << script.rdbuf();
    std::smatch table;
    std::string all = text.str();
    ASSERT_TRUE(std::regex_search(all, table, std::regex("tools=\\(([^)]*)\\)")));
    std::string entries = table[1];
    std::regex entry("([A-Za-z0-9_.+-]+):([a-z0-9.+-]+)");
    int checked = 0;
    for (std::sregex_iterator it(entries.begin(), entries.end(), entry), end; it != end; ++it, ++checked) {
        std::string tool = (*it)[1], package = (*it)[2];
        std::string path = commandOutput("command -v " + tool);
        ASSERT_FALSE(path.empty()) << tool << " is not on PATH: run scripts/install-deps.sh";
        path.erase(path.find_last_not_of('\n') + 1);
        // dpkg -S prints "package: /path"; a merged /usr may list the file under /bin as well
        std::string owner = commandOutput("dpkg -S " + path + " 2>/dev/null || dpkg -S /usr" + path);
        EXPECT_EQ(owner.substr(0, owner.find(':')), package) << tool << " (" << path << ")";
    }
    EXPECT_GE(checked, 6);
}

// Playing builds the game and its art and runs it: the compiler, the libraries it links, Mesa. Test
// frameworks, fuzzers and X test tools are only for testing.
TEST(InstallStep, PlayingInstallsOnlyWhatBuildingAndPlayingNeedAndTestingAddsToIt) {
    const std::set<std::string> play = packageList("play"), test = packageList("test");
    for (const char* needed : {"g++", "cmake", "libsdl1.2-compat-dev", "libgl-dev", "libglu1-mesa-dev",
                               "libpng-dev", "libx11-dev", "libgl1-mesa-dri"})
        EXPECT_EQ(play.count(needed), 1u) << needed << " is needed to build or play";
    for (const char* testOnly : {"googletest", "libgtest-dev", "libbenchmark-dev", "clang", "libclang-rt-14-dev",
                                 "xvfb", "xdotool", "openbox"}) {
        EXPECT_EQ(play.count(testOnly), 0u) << testOnly << " is installed just to play";
        EXPECT_EQ(test.count(testOnly), 1u) << testOnly << " is missing from the test list";
    }
    EXPECT_TRUE(std::includes(test.begin(), test.end(), play.begin(), play.end()));
}

// Making the Debian package (scripts/build-deb.sh) adds CPack's dependency lookup to playing, and no test
// tool.
TEST(InstallStep, PackagingAddsCPacksLookupToPlayingAndTestingHoldsIt) {
    const std::set<std::string> play = packageList("play"), package = packageList("package"),
                                test = packageList("test");
    EXPECT_TRUE(std::includes(package.begin(), package.end(), play.begin(), play.end()));
    EXPECT_TRUE(std::includes(test.begin(), test.end(), package.begin(), package.end()));
    for (const char* needed : {"dpkg-dev", "file"}) EXPECT_EQ(package.count(needed), 1u) << needed;
    for (const char* testOnly : {"googletest", "xvfb", "lintian"})
        EXPECT_EQ(package.count(testOnly), 0u) << testOnly;
}

TEST(InstallStep, AnUnknownListIsAUsageError) {
    int status = 0;
    commandOutput("bash " SOURCE_DIR "/scripts/install-deps.sh everything --list 2>/dev/null", &status);
    EXPECT_EQ(status, 2);
}
