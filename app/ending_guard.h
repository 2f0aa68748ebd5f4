// app/ending_guard.h — keeps the game when the program is ended from outside: a signal (a closed
// terminal, a log-out, kill, Ctrl+C) or a lost connection to the X server.
//
// A signal only notes itself; the loops see the note with their events and end as a quit does, so the
// autosave is written by the usual quit path. A lost display cannot wait for that: Xlib calls its IO
// error handler from inside the call that failed and ends the process when the handler returns. The
// handler writes the autosave there from the game records alone (no GL, no SDL video, no X) and ends.
#pragma once

struct Game;
struct RunFlags;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Catches SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1 and SIGUSR2 (each would end the program with the
// game unsaved); a second one of them ends the program at once, for a save that hangs. Ignores SIGPIPE
// and SIGXFSZ, whose writes then fail as writes do. Call before SDL starts: SDL then leaves them alone.
void catchEndingSignals();

// The ending signal caught so far, 0 for none.
int endingSignal();

// Whether the program is to end: quitRequested, which is set here once an ending signal is caught. Every
// loop that waits for input runs while this is false.
bool programEnding(RunFlags& run);

// After the program has quit: when a signal ended it, says so on stderr in one line (and whether the
// game was kept) and returns the exit status 128 + the signal's number; 0 otherwise.
int endingSignalStatus(const Game& game);

// Makes a lost connection to the X server write the game's autosave (when a game is being played), say
// one line of the game's own in place of Xlib's and end the program with status 1. Xlib's handler is
// one for the whole process and SDL may set its own with a new window: call after every new window.
void keepGameOnLostDisplay(Game& game);
