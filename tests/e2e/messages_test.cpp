// What the game says when it cannot go on, or goes on without something: one line on stderr each, and
// the exit status the manual gives. Run as a person would, from a shell, with stderr kept.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/file_text.h"
#include "version.h"

namespace {

struct ShellRun {
    int status = -1;
    std::string out, err;
};

// Runs a shell command line with stdout and stderr kept apart; a 60-second timeout turns a hang into
// status 124.
ShellRun runShell(const std::string& commandLine) {
    // Named for this process: ctest runs the tests of this file side by side.
    const std::string stem = testing::TempDir() + "messages_" + std::to_string(getpid());
    const std::string out = stem + "_out.txt", err = stem + "_err.txt";
    const std::string full = "timeout -s KILL 60 " + commandLine + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(full.c_str());
    ShellRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = fileText(out);
    run.err = fileText(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

// The lines of text that start with "namehere: ", the game's own; others (a library's warnings) are not
// the game's to silence.
std::vector<std::string> gameLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("namehere: ", 0) == 0) lines.push_back(line);
    return lines;
}

// A fresh folder under the temporary directory, removed with everything in it at the end of the test.
struct TemporaryFolder {
    std::string path;
    explicit TemporaryFolder(const char* name) {
        std::string pattern = (std::filesystem::temp_directory_path() / name).string() + ".XXXXXX";
        if (mkdtemp(&pattern[0])) path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

const std::string game = std::string("'") + GAME_EXECUTABLE + "'";

} // namespace

TEST(Messages, TheArgumentsAreAnsweredOrRefusedWithTheirStatus) {
    struct Case {
        const char* arguments;
        int status;
        const char* out; // the start of what is printed on stdout
        const char* err; // the start of the one line on stderr
    } cases[] = {
        {"--help", 0, "Usage: namehere [--help | --version | --verify-replay FILE | --host [PORT] | --join ADDRESS[:PORT]]\n", ""},
        {"--version", 0, "namehere " NAMEHERE_VERSION "\n", ""},
        {"--fullscreen", 2, "", "namehere: unexpected argument '--fullscreen'; usage: "},
        {"--version now", 2, "", "namehere: unexpected argument 'now'; usage: "},
    };
    for (const Case& c : cases) {
        // No display at all: an answer needs none, so nothing may wait for one.
        ShellRun run = runShell("env -u DISPLAY " + game + " " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << c.arguments << ": " << run.out;
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << c.arguments << ": " << run.err;
        if (*c.err) {
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.arguments << ": one line";
        }
    }
}

// Without a display SDL would fall back to a driver with no window and the game would run unseen; with
// SDL_VIDEODRIVER=x11 SDL itself fails to start. Each ends at once with status 1 and says why. Without a
// session folder either (su, ssh, CI) the display is looked at before SDL starts, whose probe of other
// window systems would otherwise speak first: the game's line is then all of stderr.
TEST(Messages, NoDisplayEndsTheGameWithStatusOneAndOneLineSayingWhy) {
    struct Case {
        const char* environment;
        const char* said;
        bool alone; // nothing but the game's line on stderr
    } cases[] = {
        {"env -u DISPLAY -u SDL_VIDEODRIVER", "namehere: no display to open a window on: DISPLAY is not set",
         false},
        {"env -u SDL_VIDEODRIVER DISPLAY=:9876",
         "namehere: cannot open the display \":9876\" named in DISPLAY", false},
        {"env -u DISPLAY SDL_VIDEODRIVER=x11", "namehere: cannot start SDL: ", false},
        {"env -u DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY",
         "namehere: no display to open a window on: DISPLAY is not set", true},
        {"env -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY DISPLAY=:9876",
         "namehere: cannot open the display \":9876\" named in DISPLAY", true},
        {"env -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY DISPLAY=", 
         "namehere: no display to open a window on: DISPLAY is not set", true},
    };
    for (const Case& c : cases) {
        ShellRun run = runShell(std::string(c.environment) + " SDL_AUDIODRIVER=dummy " + game);
        EXPECT_EQ(run.status, 1) << c.environment;
        const std::vector<std::string> lines = gameLines(run.err);
        ASSERT_EQ(lines.size(), 1u) << c.environment << ": " << run.err;
        EXPECT_EQ(lines[0].rfind(c.said, 0), 0u) << c.environment << ": " << lines[0];
        if (c.alone) {
            EXPECT_EQ(run.err, lines[0] + "\n") << c.environment;
        }
    }
}

// An X server of 8-bit colour offers no GL visual: SDL starts, the video mode fails, and the game says so.
TEST(Messages, AVideoModeThatCannotBeSetEndsTheGameWithStatusOneAndSaysWhy) {
    const std::string displayFile =
        testing::TempDir() + "messages_display_" + std::to_string(getpid()) + ".txt";
    std::remove(displayFile.c_str());
    const std::string script =
        "sh -c 'Xvfb -displayfd 9 -screen 0 1024x768x8 -noreset -nolisten tcp 9>\"$0\" 2>/dev/null & x=$!; "
        "for i in $(seq 200); do [ -s \"$0\" ] && break; sleep 0.05; done; "
        "DISPLAY=:$(cat \"$0\") SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 \"$1\"; s=$?; kill $x; exit $s' '" +
        displayFile + "' " + game;
    ShellRun run = runShell(script);
    std::remove(displayFile.c_str());
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = gameLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("namehere: cannot set a 800x600 windowed video mode with OpenGL: ", 0), 0u)
        << lines[0];
}

// The installed launcher with its data folder gone: a clear line, status 1, and not the shell's own
// complaint about cd.
TEST(Messages, TheLauncherSaysSoWhenTheDataFolderIsMissing) {
    TemporaryFolder prefix("namehere-nodata");
    ASSERT_FALSE(prefix.path.empty());
    const std::string install =
        "cmake --install '" GAME_ART_DIR "' --prefix '" + prefix.path + "' >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0);
    std::filesystem::remove_all(prefix.path + "/share/games/namehere");
    ShellRun run = runShell("'" + prefix.path + "/games/namehere'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find("can't cd"), std::string::npos) << run.err;
    const std::vector<std::string> lines = gameLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find("data folder"), std::string::npos) << lines[0];
}

// Art that cannot be read is named once, with why, and the game goes on to play: a FIFO as the terrain
// atlas (a plain open would wait for a writer forever) and no overlay sheet at all. Alt+Return makes
// every texture again; the lines are not said a second time.
TEST_F(GameSession, ArtThatCannotBeReadIsNamedOnceAndTheGameGoesOn) {
    ASSERT_TRUE(startWindowManager(server));
    TemporaryFolder folder("namehere-noart");
    ASSERT_FALSE(folder.path.empty());
    ASSERT_EQ(mkfifo((folder.path + "/Terrain.png").c_str(), 0600), 0);
    const std::string errors = folder.path + "/stderr.txt";
    game = startCommand(server, {"sh", "-c", "exec \"$0\" 2>\"$1\"", GAME_EXECUTABLE, errors}, {},
                        folder.path.c_str());
    ASSERT_GT(game, 0);
    awaitMainMenu();
    chooseNew();
    xdotool(server, "key alt+Return");
    await([](const FrameReport& r) { return inGame(r) && r.number("full") == -1; }, "a full-screen frame");
    xdotool(server, "mousemove 400 300");
    xdotool(server, "key alt+Return");
    await([](const FrameReport& r) { return inGame(r) && r.number("full") == 0; }, "a windowed frame");
    EXPECT_TRUE(isRunning(game));
    EXPECT_EQ(closeAndWait(), 0);
    const std::vector<std::string> lines = gameLines(fileText(errors));
    ASSERT_EQ(lines.size(), 2u) << fileText(errors);
    EXPECT_EQ(lines[0],
              "namehere: cannot load the image \"Terrain.png\": not a regular file; going on without it");
    EXPECT_EQ(lines[1].rfind("namehere: cannot load the image \"Face.png\": No such file or directory", 0),
              0u)
        << lines[1];
}
