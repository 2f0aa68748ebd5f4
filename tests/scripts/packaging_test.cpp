// The package's own files agree with each other: the version of CMakeLists.txt heads both changelogs, the
// files made from it and the release table (debian/changelog) follow a bump, and the desktop entry and the
// metainfo pass their validators.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// A fresh folder under the temporary directory, removed with everything in it at the end of the test.
struct TemporaryFolder {
    std::string path;
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "namehere-release.XXXXXX").string();
        if (mkdtemp(&pattern[0])) path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

using Release = std::pair<std::string, std::string>; // upstream version, date as YYYY-MM-DD

// The releases of a Debian changelog, newest first, each once, dated by its oldest entry: the table the
// metainfo must list.
std::vector<Release> changelogReleases(const std::string& text) {
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::regex entry(
        R"(^namehere \(([^)-]+)-[0-9]+\)[\s\S]*?\n -- [^\n]*>  [A-Za-z]+, +([0-9]+) ([A-Za-z]+) ([0-9]+) )");
    std::vector<Release> releases;
    for (size_t at = 0; (at = text.find("namehere (", at)) != std::string::npos; ++at) {
        if (at > 0 && text[at - 1] != '\n') continue;
        std::smatch m;
        const std::string rest = text.substr(at);
        if (!std::regex_search(rest, m, entry, std::regex_constants::match_continuous)) continue;
        int month = 0;
        while (month < 12 && m[3] != months[month]) ++month;
        char date[16];
        std::snprintf(date, sizeof date, "%s-%02d-%02d", m[4].str().c_str(), month + 1, std::stoi(m[2]));
        if (!releases.empty() && releases.back().first == m[1])
            releases.back().second = date;
        else
            releases.emplace_back(m[1], date);
    }
    return releases;
}

std::vector<Release> metainfoReleases(const std::string& xml) {
    std::vector<Release> releases;
    std::regex release(R"re(<release version="([^"]+)" date="([^"]+)"/>)re");
    for (std::sregex_iterator it(xml.begin(), xml.end(), release), end; it != end; ++it)
        releases.emplace_back((*it)[1], (*it)[2]);
    return releases;
}

// Runs packaging/release_files.cmake for `version` on `changelog` into `folder`; returns cmake's status and
// leaves its messages in folder/messages.
int makeReleaseFiles(const std::string& version, const std::string& changelog, const std::string& folder) {
    const std::string command = "cmake -DPROJECT_VERSION=" + version + " -DCHANGELOG='" + changelog +
                                "' -DSOURCE_DIR='" SOURCE_DIR "' -DOUTPUT_DIR='" + folder +
                                "' -P '" SOURCE_DIR "/packaging/release_files.cmake' >'" + folder +
                                "/messages' 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

const char* laterEntry =
    "namehere (0.9.1-1) unstable; urgency=medium\n\n  * New upstream release.\n\n"
    " -- NameHere developers <namehere-devel@lists.namehere.org>  Fri, 5 Feb 2027 10:00:00 +0000\n\n";

} // namespace

TEST(Packaging, BothChangelogsAndTheBuiltFilesNameTheVersionCMakeSets) {
    const std::string debian = fileText(SOURCE_DIR "/debian/changelog");
    std::smatch first;
    ASSERT_TRUE(std::regex_search(debian, first, std::regex("^namehere \\(([^)-]+)-[0-9]+\\) unstable;")));
    EXPECT_EQ(first[1], NAMEHERE_VERSION) << "debian/changelog";
    const std::vector<Release> releases = changelogReleases(debian);
    ASSERT_GE(releases.size(), 2u);

    // CHANGELOG.md may begin with an Unreleased section; its releases are the Debian ones, with the same
    // dates.
    const std::string upstream = fileText(SOURCE_DIR "/CHANGELOG.md");
    ASSERT_TRUE(std::regex_search(upstream, first, std::regex("\n## ([0-9.]+) ")));
    EXPECT_EQ(first[1], NAMEHERE_VERSION) << "CHANGELOG.md";
    for (const Release& release : releases)
        EXPECT_NE(upstream.find("\n## " + release.first + " — " + release.second + "\n"), std::string::npos)
            << "CHANGELOG.md has no heading for " << release.first << " of " << release.second;

    EXPECT_EQ(metainfoReleases(fileText(BINARY_DIR "/packaging/io.github.namehere.namehere.metainfo.xml")),
              releases);
    EXPECT_EQ(
        fileText(BINARY_DIR "/packaging/namehere.6")
            .rfind(".TH NAMEHERE 6 \"" + releases[0].second + "\" \"namehere " NAMEHERE_VERSION "\"", 0),
        0u)
        << "the man page's header names another version or date";
}

// A bump is the version in CMakeLists.txt and a new entry atop debian/changelog: the files made from them
// name the new release and keep every earlier one with its own date.
TEST(Packaging, ABumpChangesEveryFileMadeFromTheVersion) {
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string real = fileText(SOURCE_DIR "/debian/changelog");
    const std::string changelog = folder.path + "/changelog";
    std::ofstream(changelog) << laterEntry << real;
    ASSERT_EQ(makeReleaseFiles("0.9.1", changelog, folder.path), 0) << fileText(folder.path + "/messages");

    std::vector<Release> expected = changelogReleases(real);
    expected.insert(expected.begin(), Release("0.9.1", "2027-02-05"));
    const std::string metainfo = folder.path + "/io.github.namehere.namehere.metainfo.xml";
    EXPECT_EQ(metainfoReleases(fileText(metainfo)), expected);
    EXPECT_EQ(commandStatus("appstreamcli validate --no-net --pedantic '" + metainfo + "'"), 0);
    EXPECT_EQ(
        fileText(folder.path + "/namehere.6").rfind(".TH NAMEHERE 6 \"2027-02-05\" \"namehere 0.9.1\"", 0),
        0u);
}

// A second Debian revision of a version is no new release: the metainfo keeps the date of its first.
TEST(Packaging, ANewDebianRevisionKeepsTheReleasesDate) {
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string real = fileText(SOURCE_DIR "/debian/changelog");
    const std::string changelog = folder.path + "/changelog";
    std::ofstream(changelog)
        << "namehere (" NAMEHERE_VERSION "-7) unstable; urgency=medium\n\n  * Rebuild.\n\n"
           " -- NameHere developers <namehere-devel@lists.namehere.org>  Sat, 6 Feb 2027 "
           "10:00:00 +0000\n\n"
        << real;
    ASSERT_EQ(makeReleaseFiles(NAMEHERE_VERSION, changelog, folder.path), 0)
        << fileText(folder.path + "/messages");
    EXPECT_EQ(metainfoReleases(fileText(folder.path + "/io.github.namehere.namehere.metainfo.xml")),
              changelogReleases(real));
}

// A version bumped without its changelog entry would give a package whose changelog starts at the old
// release: the configure stops and says what to add.
TEST(Packaging, AVersionWithoutItsChangelogEntryStopsTheConfigure) {
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    EXPECT_NE(makeReleaseFiles("0.9.1", SOURCE_DIR "/debian/changelog", folder.path), 0);
    // cmake wraps its messages: the words are compared with single spaces between them
    const std::string messages =
        std::regex_replace(fileText(folder.path + "/messages"), std::regex("\\s+"), " ");
    EXPECT_NE(messages.find("begins with version '" NAMEHERE_VERSION "' but CMakeLists.txt says 0.9.1"),
              std::string::npos)
        << messages;
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/namehere.6"));
}

// debian/control builds from what scripts/install-deps.sh play installs: every library and build tool of
// that list (the compiler and make come with build-essential, Mesa's drivers only run the game).
TEST(Packaging, TheSourcePackageBuildDependsOnThePlayList) {
    const std::string control = fileText(SOURCE_DIR "/debian/control");
    std::smatch field;
    ASSERT_TRUE(std::regex_search(control, field, std::regex("\nBuild-Depends:((?:[^\n]*\n )*[^\n]*)")));
    std::set<std::string> buildDepends;
    const std::string value = field[1];
    std::regex name("([a-z0-9][a-z0-9.+-]+)(?: *\\([^)]*\\))? *(?:,|$)");
    for (std::sregex_iterator it(value.begin(), value.end(), name), end; it != end; ++it)
        buildDepends.insert((*it)[1]);
    EXPECT_EQ(buildDepends.count("debhelper-compat"), 1u);

    FILE* list = popen("bash " SOURCE_DIR "/scripts/install-deps.sh play --list", "r");
    ASSERT_NE(list, nullptr);
    char line[128];
    int checked = 0;
    while (std::fgets(line, sizeof line, list)) {
        std::string package(line, strcspn(line, "\n"));
        if (package == "g++" || package == "make" || package == "libgl1-mesa-dri" ||
            package == "libglx-mesa0")
            continue;
        EXPECT_EQ(buildDepends.count(package), 1u)
            << package << " is missing from debian/control's Build-Depends";
        ++checked;
    }
    pclose(list);
    EXPECT_GE(checked, 8);
}

TEST(Packaging, TheDesktopEntryAndTheMetainfoAreValid) {
    EXPECT_EQ(commandStatus("desktop-file-validate '" SOURCE_DIR "/packaging/namehere.desktop'"), 0);
    EXPECT_EQ(commandStatus("appstreamcli validate --no-net --pedantic '" BINARY_DIR
                            "/packaging/io.github.namehere.namehere.metainfo.xml'"),
              0);
}
