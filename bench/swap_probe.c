// bench/swap_probe.c — a swap-timestamp probe, loaded into the real game with LD_PRELOAD.
//
// It wraps SDL_GL_SwapBuffers and writes one line per swap of the first SWAP_PROBE_COUNT swaps (default
// 100000) to the file named by SWAP_PROBE_FILE:
//     swap <index> <ms since start when the swap began> <ms since start when it returned> <wall clock µs>
// and, once, the moment the game first took a Return key-down from its event queue:
//     return <ms since start> <wall clock µs>
// "Start" is the wall-clock time in SWAP_PROBE_START_US (microseconds since the epoch, bash's
// $EPOCHREALTIME taken just before the exec); without it, the process start time the kernel keeps in
// /proc/self/stat, which is only as fine as a clock tick (10 ms). The last column lets a driver script
// set a swap beside moments it noted itself on the same clock, such as when it sent a key.
// Without SWAP_PROBE_FILE the probe writes nothing and only passes calls through.
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

static int probeFile = -1;          // the output, or -1 when none is named
static long swapLimit = 100000;     // swaps written at most
static long swapCount = 0;          // swaps seen so far
static int returnSeen = 0;          // whether the first Return key-down is written
static int startFromWallClock = 0;  // 1: startNs is on CLOCK_REALTIME, 0: on CLOCK_BOOTTIME
static int64_t startNs = 0;         // the process start on that clock, in ns

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

static int64_t clockNs(clockid_t id) {
    struct timespec t;
    clock_gettime(id, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

// The process start on CLOCK_BOOTTIME: field 22 of /proc/self/stat, in clock ticks since boot. The
// command name (field 2) may hold spaces and parentheses, so fields are counted after its last ')'.
static int64_t kernelStartNs(void) {
    char text[1024];
    int fd = open("/proc/self/stat", O_RDONLY);
    if (fd < 0) return 0;
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    text[n] = 0;
    char* p = strrchr(text, ')');
    if (!p) return 0;
    // Field 3 follows ") "; the start time is 19 fields further.
    p += 2;
    for (int field = 3; field < 22 && *p; ++p)
        if (*p == ' ') ++field;
    long long ticks = strtoll(p, NULL, 10);
    long perSecond = sysconf(_SC_CLK_TCK);
    if (perSecond <= 0) perSecond = 100;
    return (int64_t)(ticks * (1000000000LL / perSecond));
}

static double msSinceStart(int64_t wallNs, int64_t bootNs) {
    return (double)((startFromWallClock ? wallNs : bootNs) - startNs) / 1e6;
}

static void writeLine(const char* line, int length) {
    if (length <= 0) return;
    // One write per line: a game killed by the driver leaves whole lines behind.
    ssize_t ignored = write(probeFile, line, (size_t)length);
    (void)ignored;
}

// Runs when the library is loaded, before the game's main.
__attribute__((constructor)) static void openProbe(void) {
    const char* path = getenv("SWAP_PROBE_FILE");
    if (!path || !*path) return;
    probeFile = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    const char* limit = getenv("SWAP_PROBE_COUNT");
    if (limit && atol(limit) > 0) swapLimit = atol(limit);
    const char* start = getenv("SWAP_PROBE_START_US");
    // bash writes $EPOCHREALTIME as seconds with a decimal point (or comma in some locales).
    if (start && *start) {
        char* end;
        long long seconds = strtoll(start, &end, 10);
        long long micros = 0;
        if (*end == '.' || *end == ',') {
            const char* digit = end + 1;
            for (int i = 0; i < 6; ++i) micros = micros * 10 + ((*digit >= '0' && *digit <= '9') ? *digit++ - '0' : 0);
        }
        if (seconds > 0) {
            startFromWallClock = 1;
            startNs = (int64_t)seconds * 1000000000 + micros * 1000;
        }
    }
    if (!startFromWallClock) startNs = kernelStartNs();
}

void SDL_GL_SwapBuffers(void) {
    static void (*realSwap)(void) = NULL;
    if (!realSwap) realSwap = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    const int64_t wallBefore = clockNs(CLOCK_REALTIME), bootBefore = clockNs(CLOCK_BOOTTIME);
    if (realSwap) realSwap();
    if (probeFile < 0 || swapCount >= swapLimit) return;
    const int64_t wallAfter = clockNs(CLOCK_REALTIME), bootAfter = clockNs(CLOCK_BOOTTIME);
    char line[160];
    int length = snprintf(line, sizeof line, "swap %ld %.3f %.3f %lld\n", swapCount,
                          msSinceStart(wallBefore, bootBefore), msSinceStart(wallAfter, bootAfter),
                          (long long)(wallAfter / 1000));
    writeLine(line, length);
    ++swapCount;
}

// Notes the first Return key-down among the events the game takes, whichever way it takes them.
static void noteEvent(const SDL_Event* event) {
    if (probeFile < 0 || returnSeen || !event) return;
    if (event->type != SDL_KEYDOWN || event->key.keysym.sym != SDLK_RETURN) return;
    returnSeen = 1;
    const int64_t wall = clockNs(CLOCK_REALTIME), boot = clockNs(CLOCK_BOOTTIME);
    char line[96];
    int length = snprintf(line, sizeof line, "return %.3f %lld\n", msSinceStart(wall, boot), (long long)(wall / 1000));
    writeLine(line, length);
}

typedef int (*EventTaker)(SDL_Event*);

// Passes an event call through to SDL's own function of that name, found once, and notes what it took.
static int takeEvent(EventTaker* real, const char* name, SDL_Event* event) {
    if (!*real) *real = (EventTaker)dlsym(RTLD_NEXT, name);
    if (!*real) return 0;
    const int got = (*real)(event);
    if (got) noteEvent(event);
    return got;
}

int SDL_PollEvent(SDL_Event* event) {
    static EventTaker realPoll = NULL;
    return takeEvent(&realPoll, "SDL_PollEvent", event);
}

int SDL_WaitEvent(SDL_Event* event) {
    static EventTaker realWait = NULL;
    return takeEvent(&realWait, "SDL_WaitEvent", event);
}
