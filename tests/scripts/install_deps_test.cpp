// The install step names every tool beside its package: each must be on PATH once the step has run,
// and dpkg must say that package holds it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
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
