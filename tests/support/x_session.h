// tests/support/x_session.h — a private X server for end-to-end tests, the game started on it, and real
// X input and output: xdotool for keys, pointer and window size, Xlib for close requests and pictures.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct _XDisplay;

struct XServer {
    pid_t pid = -1; // the Xvfb process
    int displayNumber = -1;
    std::string display; // ":N"
    _XDisplay* connection = nullptr;
    pid_t windowManagerPid = -1; // openbox, when started
    std::string filesFolder;     // a private folder whose data/ and config/ the games started here use
};

// What the game said about the frame it showed last: the fields of its _NAMEHERE_TEST_REPORT window
// property (see app/test_probe.h). The test driver starts every game with NAMEHERE_TEST_PROBE=1.
struct FrameReport {
    long frame = 0; // frames shown since the game started; 0 for no report
    std::map<std::string, std::string> fields;
    unsigned long window = 0; // the window that carried it
    std::string line;         // the property as the game wrote it

    std::string text(const std::string& name) const;            // "" when absent
    double number(const std::string& name) const;               // NaN when absent or not a number
    std::vector<double> numbers(const std::string& name) const; // a comma-separated field; empty when absent
};

// The longest any single wait for the game may take: enough for the sanitized build on two loaded cores.
constexpr int gameWaitMs = 60000;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // top row first, three bytes a pixel
    const uint8_t* at(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
};

// Starts Xvfb on a free display (screen 1024 x 768 x 24) and connects to it; false when it cannot.
bool startXServer(XServer& server);
void stopXServer(XServer& server);

// Starts openbox on the server, for what only a window manager does right (full screen placement).
bool startWindowManager(XServer& server);

// Starts the game executable (E2E_GAME_EXECUTABLE when set, else this build's) with its art as working
// directory. extraEnvironment holds "NAME=value" entries added to (or overriding) the test driver's
// defaults DISPLAY, SDL_AUDIODRIVER=dummy, SDL_VIDEODRIVER=x11, and XDG_DATA_HOME and XDG_CONFIG_HOME in
// the server's own filesFolder, so no test reads or leaves saves or settings in the user's home.
pid_t startGame(const XServer& server, const std::vector<std::string>& extraEnvironment = {});

// The game executable startGame starts: E2E_GAME_EXECUTABLE when set, else this build's.
const char* gameExecutable();

// Starts any command on the server with the same environment as startGame, in the given directory.
// With stderrPath given, the command's standard error goes to that file.
pid_t startCommand(const XServer& server, const std::vector<std::string>& argv,
                   const std::vector<std::string>& extraEnvironment, const char* directory,
                   const std::string& stderrPath = "");

// The game as startGame starts it, its standard error going to stderrPath.
pid_t startGameLogged(const XServer& server, const std::string& stderrPath,
                      const std::vector<std::string>& extraEnvironment = {});

// Waits for the process to end; returns its exit status, or -1 on a signal or when time runs out (the
// process is then killed).
int waitForExit(pid_t pid, int timeoutMs);

// True while the process runs.
bool isRunning(pid_t pid);

// The window titled exactly title, waiting for it up to timeoutMs; 0 when none appears.
unsigned long findWindow(const XServer& server, const std::string& title, int timeoutMs);

// Asks the window to close as a window manager does: a WM_DELETE_WINDOW client message.
bool sendCloseRequest(const XServer& server, unsigned long window);

// Runs xdotool with the given arguments on the server; returns its exit status.
int xdotool(const XServer& server, const std::string& arguments);

// The window's current size; false when the window is gone.
bool windowSize(const XServer& server, unsigned long window, int& width, int& height);

// What the window shows now.
Picture grabWindow(const XServer& server, unsigned long window);

// The share of pixels, 0..1, whose colours differ noticeably (by more than 30 summed over the channels);
// 1 for pictures of different sizes.
double changedShare(const Picture& a, const Picture& b);

// True when the picture is a menu screen: red at the bottom-left corner, blue at the top-left (or both
// inverted when the menus are drawn inverted).
bool showsMenu(const Picture& picture);

// The share of one processor, 0..1, that the process used (user and system time) over the next ms,
// during which nothing is sent to it; -1 when it cannot be read.
double cpuShare(pid_t pid, int ms);

// Saves a picture under the test output folder for a person to look at; returns the path.
std::string savePicture(const Picture& picture, const std::string& name);

// Milliseconds of a steady clock.
long long steadyMs();

// Pauses between polls, inside the helpers that wait for a condition with a deadline.
void sleepMs(int ms);

// The report on the window now; false when the window is gone or carries none.
bool readFrameReport(const XServer& server, unsigned long window, FrameReport& report);

// The newest report of any window titled ~NameHere~ (a full-screen toggle replaces the window, and the
// old one may linger a moment with its stale report); frame 0 when there is none.
FrameReport latestReport(const XServer& server);

// Waits until the game reports a frame for which done holds; that report, or frame 0 when timeoutMs
// runs out first. A screen that has shown no new frame for a tenth of a second is asked for one by an
// Expose event, so a menu that draws only on input still reports the state it is in.
FrameReport waitForReport(const XServer& server, const std::function<bool(const FrameReport&)>& done,
                          int timeoutMs = gameWaitMs);

// Waits until the game has shown `frames` more frames than it had when the call began, after making
// sure the X server has carried out every request sent before it (an xdotool run has, when it ends).
// Three frames cover any input sent before the call: the frame loop draws, swaps, reports and only
// then reads the events, and the report of one frame may still be on its way when the next reads them.
FrameReport waitForFrames(const XServer& server, int frames = 3, int timeoutMs = gameWaitMs);

// Polls done until it holds (true) or timeoutMs runs out (false): for what the game does outside its
// frames, such as a file it writes or a log another program keeps.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = gameWaitMs);
