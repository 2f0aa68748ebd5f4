// The package's own files agree with each other: the version of CMakeLists.txt heads both changelogs,
// and the desktop entry and the metainfo pass their validators.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/file_text.h"
#include "version.h"

namespace {

// The tool's output is thrown away, so a test sees only the exit status. A tool the shell cannot
// find gives 127 and fails the test just as a rejected file does; -1 stands for a command that did
// not exit normally.
int commandStatus(const std::string& command) {
    const int raw = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace

TEST(Packaging, BothChangelogsBeginWithTheVersionCMakeSets) {
    std::smatch first;
    const std::string debian = fileText(SOURCE_DIR "/packaging/changelog.Debian");
    // For "namehere (1.2.3-1) unstable;" the group holds "1.2.3", without the revision. The match
    // points into the searched string, so each file's text stays in a variable of its own.
    ASSERT_TRUE(std::regex_search(debian, first, std::regex("^namehere \\(([^)-]+)-[0-9]+\\) unstable;")));
    EXPECT_EQ(first[1], NAMEHERE_VERSION) << "packaging/changelog.Debian";
    const std::string upstream = fileText(SOURCE_DIR "/CHANGELOG.md");
    ASSERT_TRUE(std::regex_search(upstream, first, std::regex("\n## ([0-9.]+) ")));
    EXPECT_EQ(first[1], NAMEHERE_VERSION) << "CHANGELOG.md";
    const std::string cmake = fileText(SOURCE_DIR "/CMakeLists.txt");
    ASSERT_TRUE(std::regex_search(cmake, first, std::regex("CPACK_DEBIAN_PACKAGE_RELEASE ([0-9]+)")));
    // Here first[1] is CPack's revision: version 1.2.3 and release 2 look for "namehere
    // (1.2.3-2)".
    EXPECT_NE(debian.find("namehere (" NAMEHERE_VERSION "-" + std::string(first[1]) + ")"), std::string::npos)
        << "the Debian changelog's first entry names another package revision than CPack's";
}

TEST(Packaging, TheDesktopEntryAndTheMetainfoAreValid) {
    EXPECT_EQ(commandStatus("desktop-file-validate '" SOURCE_DIR "/packaging/namehere.desktop'"), 0);
    EXPECT_EQ(commandStatus("appstreamcli validate --no-net --pedantic '" BINARY_DIR
                            "/packaging/io.github.namehere.namehere.metainfo.xml'"),
              0);
}
