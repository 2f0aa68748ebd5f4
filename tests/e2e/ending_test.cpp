// Every way the game can be ended from outside keeps it: a signal (a closed terminal, a log-out, kill,
// Ctrl+C) and a lost X server each leave an autosave that loads, and the game says what ended it in one
// line of its own.
#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include "saves/save_slots.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/file_text.h"

namespace {

class EndingSession : public GameSession {
  protected:
    std::string log() const { return server.filesFolder + "/stderr.txt"; }

    // A game played for a second of game time, its stderr kept; the game time it showed then.
    long playASecond() {
        game = startGameLogged(server, log());
        EXPECT_GT(game, 0);
        awaitMainMenu();
        chooseNew();
        return (long)await([](const FrameReport& r) { return r.number("time") > 1000; }, "a second of play")
            .number("time");
    }

    // The autosave as the game wrote it, read and checked as "Load" reads it; its game time or -1.
    long autosaveTime() {
        SavedGame saved;
        std::string message;
        if (!readSaveFile(server.filesFolder + "/data/namehere/saves", autosaveName, nullptr, saved, message)) {
            ADD_FAILURE() << "the autosave does not load: " << message;
            return -1;
        }
        return saved.state.gameTimeMs;
    }

    std::vector<std::string> saidLines() {
        std::ifstream in(log());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

} // namespace

// Each signal that would end the program, sent in play and in the options menu of a game: the quit's
// autosave, status 128 + the signal and one line that names it.
TEST_F(EndingSession, EverySignalThatEndsTheGameKeepsItInTheAutosave) {
    struct Case {
        int number;
        const char* name;
        bool inMenu; // sent while the game menu is up
    } cases[] = {{SIGHUP, "SIGHUP", false},  {SIGTERM, "SIGTERM", false}, {SIGINT, "SIGINT", true},
                 {SIGQUIT, "SIGQUIT", false}, {SIGUSR1, "SIGUSR1", true}};
    for (const Case& c : cases) {
        const long time = playASecond();
        if (c.inMenu) {
            xdotool(server, "key Escape");
            ASSERT_GT(await(inMenu("Game_Menu"), "the game menu").frame, 0);
        }
        ASSERT_EQ(kill(game, c.number), 0);
        EXPECT_EQ(waitForExit(game, gameWaitMs), 128 + c.number) << c.name;
        game = -1;
        EXPECT_GE(autosaveTime(), time) << c.name;
        const std::vector<std::string> lines = saidLines();
        ASSERT_FALSE(lines.empty()) << c.name << " ended the game without a word";
        EXPECT_EQ(lines.back(), std::string("namehere: ended by ") + c.name + "; the game is kept in the autosave");
        std::remove(log().c_str());
        std::remove((server.filesFolder + "/data/namehere/saves/" + autosaveName + ".save").c_str());
    }
}

// The X server killed under a running game: the game writes its autosave without touching X again, and
// says so in its own line instead of Xlib's.
TEST_F(EndingSession, AKilledXServerLeavesAnAutosaveThatLoads) {
    const long time = playASecond();
    // The test's own connection dies with the server: it is dropped unclosed, since closing it would
    // end this process the way Xlib ends a client that loses its server.
    server.connection = nullptr;
    ASSERT_EQ(kill(server.pid, SIGKILL), 0);
    waitForExit(server.pid, 5000);
    server.pid = -1;
    EXPECT_EQ(waitForExit(game, gameWaitMs), 1);
    game = -1;
    EXPECT_GE(autosaveTime(), time);
    const std::string said = fileText(log());
    EXPECT_EQ(said.find("XIO"), std::string::npos) << said;
    const std::vector<std::string> lines = saidLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "namehere: lost the connection to the display; the game is kept in the autosave")
        << said;
}
