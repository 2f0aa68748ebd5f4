// tests/support/x_session.cpp — private X servers, the game process and X input/output for e2e tests.
#include "tests/support/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "render/png_image.h"
#include "tests/support/private_folders.h"

// ---------------------------------------------------------------------------------------------------
// Processes
// ---------------------------------------------------------------------------------------------------

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The value counts from the clock's own arbitrary start, so it means something only as a
// difference between two calls. Changes to the wall clock do not move it, which is what the
// deadlines here rely on.
long long steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Forks and runs argv[0] in the child. The parent gets the child's pid at once, or -1 when the
// fork failed; a program that cannot be run shows up later, as exit status 127. Descriptors
// without close-on-exec pass to the child, and startXServer needs that for its pipe.
static pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const char* directory, int stdoutFd, int stderrFd = -1) {
    pid_t pid = fork();
    // Both the parent and a failed fork leave here. What follows runs in the child, which ends by
    // exec or by _exit, so the exit handlers inherited from the test process do not run a second
    // time.
    if (pid != 0) return pid;
    if (directory && chdir(directory) != 0) _exit(127);
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    // A negative descriptor sends that output to /dev/null; standard input comes from there in
    // every case.
    dup2(stdoutFd >= 0 ? stdoutFd : devNull, 1);
    dup2(stderrFd >= 0 ? stderrFd : devNull, 2);
    // putenv keeps the pointer it is given, hence the copy. Entries are applied in order, so a
    // later one replaces an earlier one of the same name.
    for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Polls every 20 ms without blocking and reaps the child, so its status can be collected once.
// With a timeout of 0 the loop is skipped and the process is killed straight away.
int waitForExit(pid_t pid, int timeoutMs) {
    long long deadline = steadyMs() + timeoutMs;
    while (steadyMs() < deadline) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // There is no such child to wait for, for instance because isRunning has already reaped
        // it.
        if (done < 0) return -1;
        sleepMs(20);
    }
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait collects the child and leaves no zombie
    // behind.
    waitpid(pid, nullptr, 0);
    return -1;
}

// waitpid gives 0 while the child lives. When the child has ended this call reaps it and drops its
// status, so a later waitForExit on the same pid returns -1.
bool isRunning(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// ---------------------------------------------------------------------------------------------------
// X server
// ---------------------------------------------------------------------------------------------------

bool startXServer(XServer& server) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    // -displayfd picks a free display and writes its number: parallel tests never collide.
    server.pid = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1024x768x24",
                        "-noreset", "-nolisten", "tcp"},
                       {}, nullptr, -1);
    // The child has its own copy of the write end. With the parent's closed, a read reports end of
    // file once Xvfb exits, instead of waiting out the deadline.
    close(pipeFds[1]);
    char text[32] = {};
    size_t used = 0;
    long long deadline = steadyMs() + 10000;
    // A blocking read could outlast the deadline; without blocking, the loop gets to check the
    // time between reads.
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    // The number may arrive in pieces, such as "1" and then "2" with the newline, so reading goes
    // on until the newline. One byte of the zeroed buffer is held back to end the string for atoi.
    while (steadyMs() < deadline && (used == 0 || text[used - 1] != '\n') && used + 1 < sizeof text) {
        ssize_t got = read(pipeFds[0], text + used, sizeof text - 1 - used);
        if (got > 0)
            used += (size_t)got;
        else if (got == 0)
            break;
        else
            sleepMs(10);
    }
    close(pipeFds[0]);
    // Xvfb exited or wrote nothing in ten seconds. stopXServer ends whatever did start and resets
    // the fields.
    if (used == 0) {
        stopXServer(server);
        return false;
    }
    // An empty result does not stop the start: startCommand then leaves out its two folder
    // variables.
    server.filesFolder = freshTemporaryFolder("e2e_files");
    // For the text "5" and a newline, displayNumber becomes 5 and display ":5".
    server.displayNumber = std::atoi(text);
    server.display = ":" + std::to_string(server.displayNumber);
    server.connection = XOpenDisplay(server.display.c_str());
    if (!server.connection) {
        stopXServer(server);
        return false;
    }
    return true;
}

// Also clears up a half-started server: each step checks its own field first and resets it after,
// so a second call finds nothing to do.
void stopXServer(XServer& server) {
    if (!server.filesFolder.empty()) {
        pid_t remover = spawn({"rm", "-rf", server.filesFolder}, {}, nullptr, -1);
        waitForExit(remover, 10000);
        server.filesFolder.clear();
    }
    // Closed while the server still runs, because Xlib treats a lost connection as fatal and ends
    // the whole process.
    if (server.connection) XCloseDisplay(server.connection);
    server.connection = nullptr;
    // The window manager goes first, since it is a client of the server that is stopped after it.
    for (pid_t* pid : {&server.windowManagerPid, &server.pid}) {
        if (*pid > 0) {
            kill(*pid, SIGTERM);
            if (waitForExit(*pid, 5000) == -1) kill(*pid, SIGKILL);
        }
        *pid = -1;
    }
}

// On a timeout the pid stays in server, so stopXServer still ends the process.
bool startWindowManager(XServer& server) {
    server.windowManagerPid = spawn({"openbox"}, {"DISPLAY=" + server.display}, nullptr, -1);
    // openbox owns the WM_S0 selection once it manages the screen.
    Atom selection = XInternAtom(server.connection, "WM_S0", False);
    long long deadline = steadyMs() + 10000;
    while (steadyMs() < deadline) {
        if (XGetSelectionOwner(server.connection, selection) != None) return true;
        sleepMs(20);
    }
    return false;
}

pid_t startCommand(const XServer& server, const std::vector<std::string>& argv,
                   const std::vector<std::string>& extraEnvironment, const char* directory,
                   const std::string& stderrPath) {
    std::vector<std::string> environment = {"DISPLAY=" + server.display, "SDL_AUDIODRIVER=dummy",
                                            "SDL_VIDEODRIVER=x11", "NAMEHERE_TEST_PROBE=1"};
    // Without a folder of its own the command inherits these two variables from the test process.
    if (!server.filesFolder.empty()) {
        environment.push_back("XDG_DATA_HOME=" + server.filesFolder + "/data");
        environment.push_back("XDG_CONFIG_HOME=" + server.filesFolder + "/config");
    }
    // The caller's entries go last because spawn lets the later one win: "SDL_VIDEODRIVER=dummy"
    // here replaces the x11 above.
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    // An earlier log at this path is emptied. If the file cannot be opened, errFd is -1 and spawn
    // sends the errors to /dev/null.
    int errFd = stderrPath.empty() ? -1 : open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = spawn(argv, environment, directory, -1, errFd);
    // The child holds its own copy from the fork; this one would otherwise stay open in the test
    // process.
    if (errFd >= 0) close(errFd);
    return pid;
}

// The build's own game, or another build of the same sources (the sanitized one) when the test run
// names it in E2E_GAME_EXECUTABLE.
const char* gameExecutable() {
    // A variable that is set but empty counts as not set.
    const char* other = std::getenv("E2E_GAME_EXECUTABLE");
    return other && *other ? other : GAME_EXECUTABLE;
}

pid_t startGame(const XServer& server, const std::vector<std::string>& extraEnvironment) {
    return startCommand(server, {gameExecutable()}, extraEnvironment, GAME_ART_DIR);
}

pid_t startGameLogged(const XServer& server, const std::string& stderrPath,
                      const std::vector<std::string>& extraEnvironment) {
    return startCommand(server, {gameExecutable()}, extraEnvironment, GAME_ART_DIR, stderrPath);
}

// ---------------------------------------------------------------------------------------------------
// Windows and input
// ---------------------------------------------------------------------------------------------------

static int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Every viewable window titled exactly title, in tree order.
static void collectTree(Display* display, Window window, const std::string& title,
                        std::vector<Window>& found) {
    // Walks depth first, a parent before its children. A window that is gone fails the calls below
    // and is passed over.
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        bool match = title == name;
        XFree(name);
        XWindowAttributes attributes;
        // IsViewable means that the window and all its ancestors are mapped, so hidden and
        // minimised windows are left out.
        if (match && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
            found.push_back(window);
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // Children are searched whatever the window's own title was: a window manager puts a program's
    // window inside a frame window, so it can lie several levels below the root.
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) collectTree(display, children[i], title, found);
        if (children) XFree(children);
    }
}

unsigned long findWindow(const XServer& server, const std::string& title, int timeoutMs) {
    // Xlib's default handler ends the process on an error. The handler is set for the whole
    // process and stays in place after the call.
    XSetErrorHandler(ignoreXErrors); // windows may vanish while the tree is walked
    long long deadline = steadyMs() + timeoutMs;
    // The search runs at least once, even with a timeout of 0.
    do {
        XSync(server.connection, False);
        std::vector<Window> windows;
        collectTree(server.connection, DefaultRootWindow(server.connection), title, windows);
        if (!windows.empty()) return windows.front();
        sleepMs(50);
    } while (steadyMs() < deadline);
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Frame reports
// ---------------------------------------------------------------------------------------------------

std::string FrameReport::text(const std::string& name) const {
    auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

// The whole value must be a number: "12.5" gives 12.5, while "12px" and an empty value give NaN.
double FrameReport::number(const std::string& name) const {
    std::string value = text(name);
    char* end = nullptr;
    double parsed = std::strtod(value.c_str(), &end);
    return value.empty() || *end ? std::nan("") : parsed;
}

// A comma or a semicolon separates values, so "1,2;3" gives 1, 2 and 3. One bad entry empties the
// whole result: "1,x" gives nothing, not 1.
std::vector<double> FrameReport::numbers(const std::string& name) const {
    std::vector<double> values;
    std::string value = text(name);
    const char* p = value.c_str();
    while (*p) {
        char* end = nullptr;
        values.push_back(std::strtod(p, &end));
        if (end == p) return {};
        p = *end == ',' || *end == ';' ? end + 1 : end;
    }
    return values;
}

bool readFrameReport(const XServer& server, unsigned long window, FrameReport& report) {
    XSetErrorHandler(ignoreXErrors); // the window may be gone
    Display* display = server.connection;
    // Not kept between calls: each test has its own X server, with atoms of its own.
    Atom property = XInternAtom(display, "_NAMEHERE_TEST_REPORT", False), type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts units of four bytes, so up to 16384 bytes are read. A window without the
    // property still gives Success, but with null data, hence the second test.
    if (XGetWindowProperty(display, window, property, 0, 4096, False, XA_STRING, &type, &format, &count,
                           &after, &data) != Success ||
        !data) {
        if (data) XFree(data);
        return false;
    }
    // latestReport passes the same object for several windows, and fields of the last one must not
    // remain.
    report = FrameReport();
    report.window = window;
    report.line.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    std::istringstream words(report.line);
    std::string word;
    while (words >> word) {
        // Splits at the first equals sign, so "a=b=c" stores "b=c" under "a". Words without one
        // are skipped, and a repeated name keeps its last value.
        size_t equals = word.find('=');
        if (equals != std::string::npos) report.fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
    // A missing or unreadable frame field becomes 0, which the caller sees as no report.
    report.frame = std::atol(report.text("frame").c_str());
    return report.frame > 0;
}

FrameReport latestReport(const XServer& server) {
    XSetErrorHandler(ignoreXErrors);
    XSync(server.connection, False);
    std::vector<Window> windows;
    collectTree(server.connection, DefaultRootWindow(server.connection), "~NameHere~", windows);
    FrameReport latest, report;
    // The highest frame wins: of windows at frames 120 and 121 the second is taken. On equal
    // frames the first in tree order stays.
    for (Window window : windows)
        if (readFrameReport(server, window, report) && report.frame > latest.frame) latest = report;
    return latest;
}

// An Expose of the whole window, as the X server sends when a covered window shows again: a screen that
// draws only when asked for (an idle menu) draws once more, and one that draws anyway is not disturbed.
// Sent, not caused, so the window's contents stay as they are.
static void askForFrame(const XServer& server, unsigned long window) {
    int width = 0, height = 0;
    if (!windowSize(server, window, width, height)) return;
    // Zeroing also sets the event's count to 0, which tells the receiver that no further Expose
    // follows.
    XEvent event = {};
    event.xexpose.type = Expose;
    event.xexpose.window = window;
    event.xexpose.width = width;
    event.xexpose.height = height;
    XSendEvent(server.connection, window, False, ExposureMask, &event);
    // XSendEvent waits for no reply, so without the flush the event could sit in Xlib's buffer.
    XFlush(server.connection);
}

// Polls the newest report every 5 ms, so frames shown between two polls may never reach done. The
// first report found is offered even if it is old; a caller that needs a new frame must compare
// frame numbers, as waitForFrames does.
FrameReport waitForReport(const XServer& server, const std::function<bool(const FrameReport&)>& done,
                          int timeoutMs) {
    constexpr int quietMs = 100; // no new frame for this long: ask for one
    long long deadline = steadyMs() + timeoutMs, lastNewMs = steadyMs();
    long seen = 0;
    do {
        FrameReport report = latestReport(server);
        if (report.frame > seen) { // the predicate sees each report once, so it may keep a history
            seen = report.frame;
            lastNewMs = steadyMs();
            if (done(report)) return report;
        } else if (report.frame && steadyMs() - lastNewMs > quietMs) {
            askForFrame(server, report.window);
            // Restarts the quiet time, so a window that does not answer is asked about every 100
            // ms and not at each poll.
            lastNewMs = steadyMs();
        }
        sleepMs(5);
    } while (steadyMs() < deadline);
    return FrameReport();
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    long long deadline = steadyMs() + timeoutMs;
    do {
        if (done()) return true;
        sleepMs(20);
    } while (steadyMs() < deadline);
    // One last look, for a condition that came true during the final sleep.
    return done();
}

FrameReport waitForFrames(const XServer& server, int frames, int timeoutMs) {
    XSync(server.connection, False);
    // With the game at frame 40 and frames at 3, the wait ends at frame 43 or later. Without a
    // report yet, start is 0 and the wait is for the game's third frame.
    const long start = latestReport(server).frame;
    return waitForReport(
        server, [&](const FrameReport& r) { return r.frame >= start + frames; }, timeoutMs);
}

bool sendCloseRequest(const XServer& server, unsigned long window) {
    Display* display = server.connection;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. The result says that the request could be sent, not that the window closes.
    Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return sent != 0;
}

// The text goes through the shell, so the caller must quote special characters. Output is
// discarded, which leaves the exit status as the one answer; a run cut off after 20 seconds gives
// 124, the status timeout uses.
int xdotool(const XServer& server, const std::string& arguments) {
    std::string command =
        "DISPLAY=" + server.display + " timeout 20 xdotool " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool windowSize(const XServer& server, unsigned long window, int& width, int& height) {
    XWindowAttributes attributes;
    XSync(server.connection, False);
    // On failure width and height keep the caller's values. With ignoreXErrors installed, as
    // findWindow and the report functions do, a vanished window gives 0 here instead of ending the
    // process.
    if (!XGetWindowAttributes(server.connection, window, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------------

Picture grabWindow(const XServer& server, unsigned long window) {
    // Returned empty when the window cannot be read; changedShare then answers 1 and showsMenu
    // false.
    Picture picture;
    int width = 0, height = 0;
    if (!windowSize(server, window, width, height)) return picture;
    XImage* image = XGetImage(server.connection, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize((size_t)width * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* out = &picture.rgb[((size_t)y * width + x) * 3];
            // The shifts fit the usual 24-bit layout with red highest: pixel 0x336699 gives 0x33,
            // 0x66 and 0x99.
            out[0] = (uint8_t)((pixel & image->red_mask) >> 16);
            out[1] = (uint8_t)((pixel & image->green_mask) >> 8);
            out[2] = (uint8_t)(pixel & image->blue_mask);
        }
    XDestroyImage(image);
    return picture;
}

double changedShare(const Picture& a, const Picture& b) {
    // Two empty pictures also count as wholly changed, so a failed grab does not pass for an
    // unchanged screen.
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 1;
    size_t changed = 0;
    // Each comparison adds 0 or 1 for a pixel. Differences of 10, 10 and 10 make 30 and do not
    // count; 31 does.
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        changed += std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                       std::abs(a.rgb[i + 2] - b.rgb[i + 2]) >
                   30;
    return (double)changed / (double)(a.rgb.size() / 3);
}

bool showsMenu(const Picture& picture) {
    if (picture.width < 2 || picture.height < 2) return false;
    // Samples lie one pixel in from the left edge and from the top or bottom, which is why both
    // sides must be at least 2.
    const uint8_t* bottom = picture.at(1, picture.height - 2);
    const uint8_t* top = picture.at(1, 1);
    bool plain = bottom[0] > 200 && bottom[2] < 110 && top[0] < 110 && top[2] > 200;
    // The same limits mirrored in 255: above 200 becomes below 55, and below 110 becomes above
    // 145.
    bool inverted = bottom[0] < 55 && bottom[2] > 145 && top[0] > 145 && top[2] < 55;
    return plain || inverted;
}

// utime and stime, fields 14 and 15 of /proc/<pid>/stat, in clock ticks; -1 when unreadable.
static long long processTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t end = text.rfind(')'); // the command name may hold spaces
    if (end == std::string::npos) return -1;
    // Skips the bracket and the space after it, so the first word read is field 3, where the
    // loop's count starts.
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

double cpuShare(pid_t pid, int ms) {
    long long before = processTicks(pid), start = steadyMs();
    sleepMs(ms); // a rate over a span of time: nothing here to wait for
    // The sleep may last longer than asked, so the measured time is the divisor. At 100 ticks a
    // second, 50 ticks over 1000 ms give 0.5.
    long long after = processTicks(pid), elapsed = steadyMs() - start;
    if (before < 0 || after < 0 || elapsed <= 0) return -1;
    return (double)(after - before) / (double)sysconf(_SC_CLK_TCK) / (elapsed / 1000.0);
}

std::string savePicture(const Picture& picture, const std::string& name) {
    // Fails harmlessly when the folder is already there; if it cannot be made, writing the file
    // fails and the result is "".
    mkdir(TEST_OUTPUT_DIR, 0755);
    std::string path = std::string(TEST_OUTPUT_DIR) + "/" + name + ".png";
    ImageBuffer* image = createImage(picture.width, picture.height);
    if (!image) return "";
    for (int y = 0; y < picture.height; ++y) // X rows come top first, image rows bottom first
        for (int x = 0; x < picture.width; ++x) {
            // Flips the rows: in a picture 768 high, row 0 goes to image row 767. The image has
            // four bytes a pixel, the picture three.
            uint8_t* out = image->pixels + ((size_t)(picture.height - 1 - y) * picture.width + x) * 4;
            const uint8_t* in = picture.at(x, y);
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    bool written = writePngFile(path.c_str(), *image);
    // The image is released whether or not the file was written.
    freeImage(image);
    return written ? path : "";
}
