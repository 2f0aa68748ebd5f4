// Saved games and settings in the real executable: a quick save and a quick load in one game, a save
// continued through "Load" after a restart, the settings changed in the menus holding after a restart,
// and a damaged settings file. Every game here keeps its files in the X server's private folder.
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "saves/save_slots.h"
#include "saves/settings_file.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/heads_up_reader.h"
#include "tests/e2e/start_world.h"
#include "tests/saves/save_fixture.h"
#include "tests/support/file_text.h"

namespace {

// A whole-numbered cell as the game reports it: "x,y,z".
std::string cellText(const Vector3& cell) {
    return std::to_string((int)cell.x) + "," + std::to_string((int)cell.y) + "," +
           std::to_string((int)cell.z);
}

class SavedGameSession : public GameSession {
  protected:
    std::string savesFolder() const { return server.filesFolder + "/data/namehere/saves"; }
    std::string settingsPath() const { return server.filesFolder + "/config/namehere/settings.ini"; }

    void mouseTo(Pixel at) { pointAt(at.x, at.y); }

    // The save `name` once it holds a game time later than `after`, as the game wrote it; false when none
    // comes within the time.
    bool awaitSave(const char* name, int32_t after, SavedGame& saved, int timeoutMs = gameWaitMs) {
        std::string message;
        return waitUntil(
            [&] {
                return readSaveFile(savesFolder(), name, nullptr, saved, message) &&
                       saved.state.gameTimeMs > after;
            },
            timeoutMs);
    }

    // Once the game shows unit 1 standing still at `cell`, its path done, F5; the quick save, which must
    // show it so.
    bool quickSaveOnceStandingAt(const Vector3& cell, SavedGame& saved) {
        const std::string at = cellText(cell);
        if (!await([&](const FrameReport& r) { return unitCell(r, 1) == at && noUnitMoving(r); },
                   "unit 1 standing at " + at)
                 .frame)
            return false;
        xdotool(server, "key F5");
        if (!awaitSave(quicksaveName, -1, saved)) return false;
        const Unit& one = saved.state.units.at(0);
        return (cellVector(one.position) == cell) == -1 && one.pathLast == 0;
    }

    // The frame after unit 1 has left `cell`.
    void awaitUnitOneLeft(const Vector3& cell) {
        const std::string at = cellText(cell);
        await([&](const FrameReport& r) { return unitCell(r, 1) != at; }, "unit 1 gone from " + at);
    }

    // Unit 1 selected by a click and sent to `target` by a right click, from the start view.
    void sendUnitOne(const Vector3& target) {
        mouseTo(bodyPixel(unitOne));
        xdotool(server, "click 1");
        mouseTo(topFacePixel((int)target.x, (int)target.y, (int)target.z));
        xdotool(server, "click 3");
    }

    std::string settingsText() const { return fileText(settingsPath()); }

    // Waits until the settings file holds the line.
    bool awaitSetting(const std::string& line, int timeoutMs = gameWaitMs) {
        return waitUntil([&] { return settingsText().find(line + "\n") != std::string::npos; }, timeoutMs);
    }

    void key(const std::string& keys) { xdotool(server, "key --delay 120 " + keys); }

    // F9, its question awaited and answered with Return.
    void quickLoad() {
        xdotool(server, "key F9");
        ASSERT_GT(await(inMenu("Quick_Load"), "the quick load's question").frame, 0);
        xdotool(server, "key Return");
    }
};

// What a quick load brings back: everything a save holds but its date and game time.
void expectSameGame(const SavedGame& a, const SavedGame& b) {
    EXPECT_TRUE(savedKnownCodes(a) == savedKnownCodes(b)) << "the known world";
    EXPECT_TRUE(savedVisitCounts(a) == savedVisitCounts(b)) << "the viewer counts";
    ASSERT_EQ(a.state.units.size(), b.state.units.size());
    for (size_t i = 0; i < a.state.units.size(); ++i)
        EXPECT_EQ(std::memcmp(&a.state.units[i], &b.state.units[i], sizeof(Unit)), 0) << "unit " << i + 1;
    EXPECT_EQ(std::memcmp(&a.state.camera, &b.state.camera, sizeof(Camera)), 0) << "the camera";
    EXPECT_EQ(a.state.viewMin == b.state.viewMin, -1) << "the view box";
    EXPECT_EQ(a.state.viewOrigin == b.state.viewOrigin, -1) << "the view origin";
}

} // namespace

// Walk, F5, walk on, F9 in the middle of the second walk, quit: the autosave of the quit is the quick
// save, the game time going on from it.
TEST_F(SavedGameSession, QuickLoadBringsBackWhatTheQuickSaveHeld) {
    const Vector3 first = walkTarget();
    ASSERT_GE(first.x, 0) << "no open ground in sight near unit 1";
    ASSERT_TRUE(topFaceInSight((int)unitOne.x, (int)unitOne.y, (int)unitOne.z));
    launch();
    sendUnitOne(first);
    SavedGame quick;
    ASSERT_TRUE(quickSaveOnceStandingAt(first, quick)) << "unit 1 did not arrive at " << toText(first);

    mouseTo(topFacePixel((int)unitOne.x, (int)unitOne.y, (int)unitOne.z)); // unit 1 is still selected
    xdotool(server, "click 3");
    awaitUnitOneLeft(first);
    quickLoad();
    await([&](const FrameReport& r) { return unitCell(r, 1) == cellText(first); }, "the quick load");
    mouseTo({400, 20});
    ASSERT_EQ(closeAndWait(), 0);
    SavedGame quit;
    ASSERT_TRUE(awaitSave(autosaveName, quick.state.gameTimeMs, quit, 1000)) << "no autosave on quitting";
    expectSameGame(quit, quick);
    EXPECT_LT(quit.state.gameTimeMs, quick.state.gameTimeMs + 20000);
}

// Unit 1 sent on patrol with the Patrol key and a click, F5 on its way out, F9 a little later: after the
// load it walks on to the far end and turns back home, as a patrol does and a plain walk would not.
TEST_F(SavedGameSession, APatrolSavedOnItsWayGoesOnAfterTheLoad) {
    const Vector3 far = walkTarget();
    ASSERT_GE(far.x, 0) << "no open ground in sight near unit 1";
    const std::string home = cellText(unitOne), end = cellText(far);
    launch();
    mouseTo(bodyPixel(unitOne));
    xdotool(server, "click 1");
    key("p");
    mouseTo(topFacePixel((int)far.x, (int)far.y, (int)far.z));
    xdotool(server, "click 1");
    awaitUnitOneLeft(unitOne);
    xdotool(server, "key F5");
    SavedGame quick;
    ASSERT_TRUE(awaitSave(quicksaveName, -1, quick)) << "no quick save";
    const Unit& saved = quick.state.units.at(0);
    ASSERT_EQ(saved.patrolling, -1) << "the save does not hold the patrol";
    ASSERT_GT(saved.pathLast, 0) << "the save was made before the patrol set out or after it ended";

    await([&](const FrameReport& r) { return r.number("time") > quick.state.gameTimeMs + 400; },
          "0.4 s more");
    quickLoad();
    const FrameReport loaded = await(
        [&](const FrameReport& r) { return r.number("time") < quick.state.gameTimeMs + 200; }, "the load");
    ASSERT_GT(loaded.frame, 0) << "the quick load did not happen";
    ASSERT_GT(
        await([&](const FrameReport& r) { return unitCell(r, 1) == end; }, "unit 1 at the far end").frame, 0);
    EXPECT_GT(await([&](const FrameReport& r) { return unitCell(r, 1) == home; }, "unit 1 back home").frame,
              0)
        << "the patrol ended at the load";
    mouseTo({400, 20});
    EXPECT_EQ(closeAndWait(), 0);
}

// Fifteen Page Down (and the key held on to the bottom) lower the view box below the world's floor, a
// view the game allows: F5 saves it, F9 brings it back after the view was raised again, and the quit's
// autosave of it continues through "Load" after a restart.
TEST_F(SavedGameSession, ALoweredViewBoxSavesLoadsAndContinues) {
    launch();
    const auto viewY = [](const FrameReport& r) {
        const std::vector<double> v = r.numbers("view");
        return v.size() == 3 ? v[1] : -1;
    };
    const int32_t startTime = (int32_t)drawn().number("time");
    key("Next Next Next Next Next Next Next Next Next Next Next Next Next Next Next");
    xdotool(server, "keydown Next");
    const FrameReport floor = await([&](const FrameReport& r) { return viewY(r) == 1; }, "the view at the floor");
    // 1.5 s more of the lift at 16 layers a second takes the origin from above 1 to its lowest, -19.
    await([&](const FrameReport& r) { return r.number("time") > floor.number("time") + 1500; }, "1.5 s more");
    xdotool(server, "keyup Next");
    xdotool(server, "key F5");
    SavedGame quick;
    ASSERT_TRUE(awaitSave(quicksaveName, startTime, quick)) << "no quick save that loads";
    EXPECT_EQ(quick.state.viewOrigin.y, -19) << "the view box was not at its lowest";
    EXPECT_EQ(quick.state.viewMin.y, 1);

    xdotool(server, "keydown Prior");
    await([&](const FrameReport& r) { return viewY(r) >= 5; }, "the view raised again");
    xdotool(server, "keyup Prior");
    quickLoad();
    await([&](const FrameReport& r) { return viewY(r) == 1; }, "the quick load of the lowered view");
    mouseTo({400, 20});
    ASSERT_EQ(closeAndWait(), 0);
    SavedGame quit;
    ASSERT_TRUE(awaitSave(autosaveName, quick.state.gameTimeMs, quit, 1000)) << "no autosave that loads";
    EXPECT_EQ(quit.state.viewOrigin.y, -19);

    launchToMenu();
    key("Down Return"); // "Load": the autosave first
    ASSERT_GT(await(inMenu("Load"), "the Load menu").frame, 0);
    key("Return");
    const FrameReport resumed = await(inGame, "the game from the autosave");
    ASSERT_GT(resumed.frame, 0) << "the lowered autosave did not continue";
    EXPECT_EQ(viewY(drawn()), 1);
    mouseTo({400, 20});
    EXPECT_EQ(closeAndWait(), 0);
}

// The quick save, then a further walk and the quit's autosave; after a restart "Load" lists both, the
// newer first, and the quick save chosen there is the game that goes on.
TEST_F(SavedGameSession, LoadAfterARestartGoesOnFromTheChosenSave) {
    const Vector3 first = walkTarget(), second = walkTarget(first);
    ASSERT_GE(first.x, 0);
    ASSERT_GE(second.x, 0);
    launch();
    sendUnitOne(first);
    SavedGame quick;
    ASSERT_TRUE(quickSaveOnceStandingAt(first, quick));
    mouseTo(topFacePixel((int)second.x, (int)second.y, (int)second.z));
    xdotool(server, "click 3");
    // The autosave is to be dated a second or more after the quick save: game time runs no faster than
    // the clock the dates come from.
    await([&](const FrameReport& r) { return r.number("time") > quick.state.gameTimeMs + 2500; },
          "2.5 s more");
    ASSERT_EQ(closeAndWait(), 0);
    SavedGame walkedOn;
    ASSERT_TRUE(awaitSave(autosaveName, quick.state.gameTimeMs, walkedOn, 1000));
    EXPECT_FALSE((cellVector(walkedOn.state.units.at(0).position) == first) == -1)
        << "the second walk went nowhere";

    launchToMenu();
    key("Down Return"); // "Load": the autosave first, the quick save second
    ASSERT_GT(await(inMenu("Load"), "the Load menu").frame, 0);
    key("Down Return");
    ASSERT_GT(await(inGame, "the game from the save").frame, 0) << "the game did not start from the save";
    drawn();
    mouseTo({400, 20});
    ASSERT_EQ(closeAndWait(), 0);
    SavedGame resumed;
    ASSERT_TRUE(awaitSave(autosaveName, quick.state.gameTimeMs, resumed, 1000));
    expectSameGame(resumed, quick);
}

// F5, a walk, F9: the game asks, naming the quick save's game time, and stands still while it asks;
// Escape keeps the game as it was, the unit where it walked to.
TEST_F(SavedGameSession, QuickLoadAsksFirstAndEscapeKeepsTheGame) {
    const Vector3 first = walkTarget();
    ASSERT_GE(first.x, 0) << "no open ground in sight near unit 1";
    launch();
    xdotool(server, "key F5");
    SavedGame quick;
    ASSERT_TRUE(awaitSave(quicksaveName, -1, quick)) << "no quick save";
    sendUnitOne(first);
    ASSERT_GT(
        await([&](const FrameReport& r) { return unitCell(r, 1) == cellText(first) && noUnitMoving(r); },
              "unit 1 at " + cellText(first))
            .frame,
        0);
    const FrameReport before = drawn();
    xdotool(server, "key F9");
    const FrameReport asked = await(inMenu("Quick_Load"), "the quick load's question");
    ASSERT_GT(asked.frame, 0) << "F9 did not ask";
    EXPECT_NE(asked.text("note").find("game_time_" + gameTimeText(quick.state.gameTimeMs) + "?"),
              std::string::npos)
        << asked.line;
    xdotool(server, "key Escape");
    const FrameReport kept = await(inGame, "the game again");
    ASSERT_GT(kept.frame, 0);
    EXPECT_EQ(unitCell(kept, 1), cellText(first)) << "the quick save was loaded";
    EXPECT_GE(kept.number("time"), before.number("time")) << "the game time went back";
    EXPECT_EQ(unitCell(drawn(), 1), cellText(first));
    mouseTo({400, 20});
    EXPECT_EQ(closeAndWait(), 0);
}

// F5 says "Game saved" under the heads-up text, and a quick load "Game loaded"; each is gone once two
// seconds of game time have passed.
TEST_F(SavedGameSession, QuickSaveAndLoadSaySoOnScreenForTwoSeconds) {
    launch();
    const auto noticeShown = [&](const std::string& notice) {
        return waitUntil([&] { return headsUpLine(grabWindow(server, window), 5) == notice; }, gameWaitMs);
    };
    xdotool(server, "key F5");
    SavedGame quick;
    ASSERT_TRUE(awaitSave(quicksaveName, -1, quick)) << "no quick save";
    EXPECT_TRUE(noticeShown("Game saved"));
    const double seen = drawn().number("time");
    await([&](const FrameReport& r) { return r.number("time") > seen + 2500; }, "2.5 s more");
    EXPECT_EQ(headsUpLine(drawnPicture(), 5), "") << "the notice outlived its two seconds";
    quickLoad();
    EXPECT_TRUE(noticeShown("Game loaded"));
    mouseTo({400, 20});
    EXPECT_EQ(closeAndWait(), 0);
}

// Three games quit one after another leave three autosaves, the oldest the first game's; the Load menu
// lists them all, newest first, and its third entry goes on from the first game.
TEST_F(SavedGameSession, ThreeQuitsLeaveThreeAutosavesThatTheLoadMenuLists) {
    const int32_t playedMs[] = {6000, 3000, 500}; // each game's time before its quit, longest first
    for (int32_t played : playedMs) {
        launch();
        ASSERT_GT(await([&](const FrameReport& r) { return r.number("time") > played; }, "game time").frame,
                  0);
        mouseTo({400, 20});
        ASSERT_EQ(closeAndWait(), 0);
    }
    SavedGame saves[3];
    std::string message;
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(readSaveFile(savesFolder(), autosaveGenerationNames[i], nullptr, saves[i], message))
            << message;
    EXPECT_LT(saves[0].state.gameTimeMs, playedMs[1]) << "the autosave is not the last game's";
    EXPECT_GT(saves[1].state.gameTimeMs, playedMs[1]);
    EXPECT_LT(saves[1].state.gameTimeMs, playedMs[0]);
    EXPECT_GT(saves[2].state.gameTimeMs, playedMs[0]) << "the oldest autosave is not the first game's";

    launchToMenu();
    key("Down Return"); // "Load"
    ASSERT_GT(await(inMenu("Load"), "the Load menu").frame, 0);
    key("Down Down Down");
    EXPECT_GT(
        await([](const FrameReport& r) { return r.text("screen") == "menu" && r.number("current") == 4; },
              "Back after the three autosaves")
            .frame,
        0);
    key("Up Return"); // the oldest
    const FrameReport resumed = await(inGame, "the game from the oldest autosave");
    ASSERT_GT(resumed.frame, 0);
    EXPECT_GE(resumed.number("time"), saves[2].state.gameTimeMs);
    mouseTo({400, 20});
    EXPECT_EQ(closeAndWait(), 0);
}

// Every graphics setting switched and Pan left bound to A in the menus, then a restart: the game starts
// with them (its window full screen) and, with one switched back, writes the rest as they were.
TEST_F(SavedGameSession, SettingsChangedInTheMenusHoldAfterARestart) {
    ASSERT_TRUE(startWindowManager(server)); // for full screen
    launchToMenu();
    key("Down Down Down Down Return"); // Options
    ASSERT_GT(await(inMenu("Options"), "the options menu").frame, 0);
    key("Return Return"); // Graphics, Frame/Refresh Synch
    ASSERT_TRUE(awaitSetting("swap_control = on")) << settingsText();
    key("Down Return");
    ASSERT_TRUE(awaitSetting("smooth_terrain = off")) << settingsText();
    key("Down Return");
    ASSERT_TRUE(awaitSetting("hide_fog = on")) << settingsText();
    key("Down Down Return");
    ASSERT_TRUE(awaitSetting("invert_colours = on")) << settingsText();
    key("Escape Return Down Down Return Return a"); // Back, Key Mapping, Pan left: a
    ASSERT_TRUE(awaitSetting("key.pan_left = a")) << settingsText();
    key("Escape Return Up Up Return Down Down Down Return"); // Back, Graphics, Full Screen
    ASSERT_TRUE(awaitSetting("full_screen = on")) << settingsText();
    ASSERT_EQ(closeAndWait(), 0);

    game = startGame(server);
    ASSERT_GT(game, 0);
    awaitMainMenu();
    int width = 0, height = 0;
    ASSERT_TRUE(windowSize(server, window, width, height));
    EXPECT_EQ(width, 1024) << "not full screen";
    key("Down Down Down Down Return"); // Options
    ASSERT_GT(await(inMenu("Options"), "the options menu").frame, 0);
    key("Return Down Down Down Down Return"); // Graphics, Pretty
    ASSERT_TRUE(awaitSetting("invert_colours = off")) << settingsText();
    for (const char* line : {"swap_control = on", "smooth_terrain = off", "hide_fog = on", "full_screen = on",
                             "key.pan_left = a", "window_width = 800"})
        EXPECT_TRUE(awaitSetting(line, 100)) << line << " in\n" << settingsText();
    EXPECT_EQ(closeAndWait(), 0);
}

// A file with a bad value and a line of noise: what can be read holds, the rest is its default, and each
// fault gets its line on stderr; the game plays as usual.
TEST_F(SavedGameSession, ADamagedSettingsFileGivesDefaultsAndAMessage) {
    mkdir((server.filesFolder + "/config").c_str(), 0700);
    mkdir((server.filesFolder + "/config/namehere").c_str(), 0700);
    std::ofstream(settingsPath()) << "window_width = 640\nwindow_height = 480\nfull_screen = sideways\n"
                                  << "\x01\x02 not a setting\n";
    const std::string log = server.filesFolder + "/stderr.txt";
    game = startGameLogged(server, log);
    ASSERT_GT(game, 0);
    awaitMainMenu();
    int width = 0, height = 0;
    ASSERT_TRUE(windowSize(server, window, width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    chooseNew();
    EXPECT_TRUE(isRunning(game));
    EXPECT_EQ(closeAndWait(), 0);
    const std::string said = fileText(log);
    EXPECT_NE(said.find("namehere: settings.ini line 3: "), std::string::npos) << said; // full_screen
    EXPECT_NE(said.find("namehere: settings.ini line 4: "), std::string::npos) << said;
}

// A named pipe in place of the settings file and of the quick save holds nothing up: the game starts
// on its defaults (its window and menu come), F9 is refused at once, and each says why in one line.
TEST_F(SavedGameSession, NamedPipesInPlaceOfTheFilesAreRefusedAtOnce) {
    for (const std::string& folder : {server.filesFolder + "/config", server.filesFolder + "/config/namehere",
                                      server.filesFolder + "/data", server.filesFolder + "/data/namehere",
                                      savesFolder()})
        mkdir(folder.c_str(), 0700);
    ASSERT_EQ(mkfifo(settingsPath().c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(savePath(savesFolder(), quicksaveName).c_str(), 0600), 0);
    const std::string log = server.filesFolder + "/stderr.txt";
    game = startGameLogged(server, log);
    ASSERT_GT(game, 0);
    awaitMainMenu(); // a start-up waiting on the settings pipe never shows it
    chooseNew();
    key("F9");
    drawn();
    EXPECT_TRUE(isRunning(game));
    mouseTo({400, 20});
    EXPECT_EQ(closeAndWait(), 0);
    const std::string said = fileText(log);
    EXPECT_NE(said.find("settings.ini: not a file (a named pipe)"), std::string::npos) << said;
    EXPECT_NE(said.find("cannot load quicksave: cannot read " + savePath(savesFolder(), quicksaveName) +
                        ": not a file (a named pipe)"),
              std::string::npos)
        << said;
}

// With neither HOME nor an XDG folder the game cannot keep anything: it says so once at start, plays on
// through F5, F9 and the quit's autosave without saying it again, and ends as usual.
TEST_F(SavedGameSession, WithoutHomeTheGameSaysOnceThatItCannotSaveAndPlaysOn) {
    const std::string log = server.filesFolder + "/stderr.txt";
    game = startGameLogged(server, log, {"HOME", "XDG_DATA_HOME=", "XDG_CONFIG_HOME="}); // a bare name unsets
    ASSERT_GT(game, 0);
    awaitMainMenu();
    chooseNew();
    key("F5 F9 F5");
    drawn();
    EXPECT_TRUE(isRunning(game));
    EXPECT_EQ(closeAndWait(), 0);
    std::ifstream in(log);
    std::string line;
    int cannotSave = 0, cannotKeepSettings = 0, other = 0;
    while (std::getline(in, line)) {
        if (line.rfind("namehere: cannot save", 0) == 0)
            ++cannotSave;
        else if (line.rfind("namehere: cannot keep the settings", 0) == 0)
            ++cannotKeepSettings;
        else if (line.rfind("namehere: cannot load", 0) == 0)
            ++other; // F9 without a folder to load from has the same trouble
    }
    EXPECT_EQ(cannotSave, 1);
    EXPECT_EQ(cannotKeepSettings, 1);
    EXPECT_EQ(other, 0);
    struct stat unused;
    EXPECT_NE(stat((server.filesFolder + "/data").c_str(), &unused), 0) << "nothing written anywhere";
}

// A settings file too large to read and one whose keys clash: the main menu says the file is left as
// it is, a setting changed in the options holds for the run, and the file is byte for byte the same
// after the game has ended.
TEST_F(SavedGameSession, ASettingsFileItCouldNotReadWhollyIsLeftAsItIs) {
    std::string big = "# mine\nhide_fog = off\n";
    while (big.size() <= maxSettingsBytes) big += "; " + std::string(78, '-') + "\n";
    for (const std::string& text : {big, std::string("key.pan_left = a\nkey.pan_down = s\n")}) {
        mkdir((server.filesFolder + "/config").c_str(), 0700);
        mkdir((server.filesFolder + "/config/namehere").c_str(), 0700);
        std::ofstream(settingsPath(), std::ios::binary | std::ios::trunc) << text;
        launchToMenu();
        EXPECT_NE(latestReport(server).text("note").find("as_it_is"), std::string::npos)
            << latestReport(server).line;
        key("Down Down Down Down Return"); // Options
        ASSERT_GT(await(inMenu("Options"), "the options menu").frame, 0);
        key("Return Down Down Return"); // Graphics, Hide Fog of War
        ASSERT_GT(await([](const FrameReport& r) { return r.text("title") == "Graphics" && r.text("fog") == "-1"; },
                        "the fog hidden")
                      .frame,
                  0);
        ASSERT_EQ(closeAndWait(), 0);
        EXPECT_TRUE(settingsText() == text) << "the file was written over: " << settingsText().substr(0, 300);
    }
}
