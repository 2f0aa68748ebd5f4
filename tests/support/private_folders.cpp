// tests/support/private_folders.cpp — every test process gets its own home, settings, data and temporary
// folders, made fresh under the build tree before its first test and removed after its last.
//
// Linked into every test executable, it runs before main: nothing a test starts (the game, a shell, SDL)
// can reach the caller's own settings or saves, and two test runs on one machine, or two tests of one
// run side by side, never share a file. ctest runs each test in a process of its own, so each test has
// its own folders there; a direct run of a whole executable gives its tests one set, used in turn.
#include "tests/support/private_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

std::string privateRoot; // this process's folder; empty when it could not be made
pid_t rootOwner = -1;    // the process that made it: a forked child that calls exit leaves it be

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

void removePrivateRoot() {
    if (privateRoot.empty() || getpid() != rootOwner) return;
    std::error_code ignored;
    std::filesystem::remove_all(privateRoot, ignored);
}

// Makes root/name and points the variable at it.
void privateFolder(const char* variable, const char* name) {
    const std::string path = privateRoot + "/" + name;
    mkdir(path.c_str(), 0700);
    setenv(variable, path.c_str(), 1);
}

// Called before main by the object below. A folder that cannot be made stops the process: a test run
// on the caller's own folders is what this file exists to prevent.
void makePrivateFolders() {
    mkdir(TEST_FOLDERS_DIR, 0755);
    std::string pattern = std::string(TEST_FOLDERS_DIR) + "/" + program_invocation_short_name + ".XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        std::fprintf(stderr, "tests: cannot make a private folder under %s: %s\n", TEST_FOLDERS_DIR,
                     std::strerror(errno));
        std::exit(1);
    }
    privateRoot = pattern;
    rootOwner = getpid();
    std::atexit(removePrivateRoot);
    privateFolder("HOME", "home");
    privateFolder("XDG_CONFIG_HOME", "config");
    privateFolder("XDG_DATA_HOME", "data");
    privateFolder("XDG_CACHE_HOME", "cache");
    privateFolder("TMPDIR", "tmp");
    // Mesa keeps its compiled shaders under the cache folder: a shared one under the build tree spares
    // every GL process the compile, and holds nothing a test reads.
    setenv("MESA_SHADER_CACHE_DIR", TEST_FOLDERS_DIR "/mesa-shader-cache", 0);
}

struct PrivateFoldersAtStart {
    PrivateFoldersAtStart() { makePrivateFolders(); }
} privateFoldersAtStart;

} // namespace

const std::string& privateFoldersRoot() { return privateRoot; }

std::string freshTemporaryFolder(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : privateRoot.c_str()) + "/" + name + ".XXXXXX";
    return mkdtemp(&pattern[0]) ? pattern : "";
}
