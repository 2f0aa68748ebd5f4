// app/ending_guard.cpp — signals and a lost display end the program with the game kept.
#include "app/ending_guard.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/game_state.h"
#include "app/save_game.h"

#include <X11/Xlib.h> // last: its macros (None, Bool) would break the game's own headers

namespace {

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

volatile sig_atomic_t caughtSignal = 0; // the ending signal caught, 0 for none; set by the handler only
Game* gameToKeep = nullptr;             // the game a lost display saves; set with the handler

struct SignalName {
    int number;
    const char* name;
};
const SignalName endingSignals[] = {{SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},
                                    {SIGTERM, "SIGTERM"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Async-signal-safe: a store to a sig_atomic_t, or the default action raised again for a second signal.
void noteSignal(int number) {
    if (caughtSignal) {
        signal(number, SIG_DFL);
        raise(number);
        return;
    }
    caughtSignal = number;
}

// What the autosave just attempted came to: a failed save leaves its "cannot save" trouble behind (a
// save that works clears it), and the trouble itself was already said on stderr.
const char* whatWasKept(const Game& game) {
    if (!game.run.gameStarted) return "";
    return isGameSaveTrouble(game.files.menuMessage) ? "; the game could not be kept"
                                                               : "; the game is kept in the autosave";
}

// Xlib ends the process if this returns, so it never does. The display is gone: nothing here may call
// X, GL or SDL's video, and the save is written on this thread (the helper's own write is waited for).
int onLostDisplay(Display*) {
    if (gameToKeep && gameToKeep->run.gameStarted) saveOnQuit(*gameToKeep);
    std::fprintf(stderr, "namehere: lost the connection to the display%s\n",
                 gameToKeep ? whatWasKept(*gameToKeep) : "");
    std::fflush(stderr);
    _exit(1); // exit() would run handlers of libraries that still talk to the lost server
}

} // namespace

void catchEndingSignals() {
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // a write interrupted goes on: the loop sees the note soon enough
    for (const SignalName& s : endingSignals) sigaction(s.number, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

int endingSignal() { return caughtSignal; }

bool programEnding(RunFlags& run) {
    if (caughtSignal) run.quitRequested = -1;
    return run.quitRequested != 0;
}

int endingSignalStatus(const Game& game) {
    const int number = caughtSignal;
    if (!number) return 0;
    const char* name = "a signal";
    for (const SignalName& s : endingSignals)
        if (s.number == number) name = s.name;
    std::fprintf(stderr, "namehere: ended by %s%s\n", name, whatWasKept(game));
    return 128 + number;
}

void keepGameOnLostDisplay(Game& game) {
    gameToKeep = &game;
    XSetIOErrorHandler(onLostDisplay);
}
