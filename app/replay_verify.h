// app/replay_verify.h — running a replay again without a window: the start world or its save, then
// every tick with the commands it was given, the state hash compared at every checkpoint.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "saves/replay_file.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct ReplayCheck {
    int32_t status;      // 0 every hash matched, 1 one differs, 2 the replay cannot be run
    int32_t differsAt;   // status 1: the first tick whose hash differs (the start tick for the start)
    int32_t matchedAt;   // status 1: the checkpoint before differsAt, or the start tick; the difference
                         // came of a tick in matchedAt + 1..differsAt, of differsAt itself when it
                         // was given a command (a version-2 replay checks every such tick)
    int32_t ticksRun;    // ticks run past the start
    std::string message; // status 2: why, in one line
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// A game just set up as "New" made the replay's start: nothing to do for the start world; the replay's
// save decoded, checked against the true world and taken in as a load takes one. False with "its start
// save is refused: ..." when the save is refused (the game is then as "New" left it).
bool takeInReplayStart(Game& game, const Replay& replay, std::string& message);

// Makes the start world and its units as "New" does (no SDL, no GL: the simulation's own functions), or
// takes in the replay's save as a load does, then runs the ticks and compares the hashes. Stops at the
// first hash that differs. Some seconds: the start world is generated every time.
ReplayCheck checkReplay(const Replay& replay);

// The command line's --verify-replay: reads and checks the file, says the outcome in one line (on out
// when every hash matched, else on err: "... differs at tick N (it last matched at tick M)", "...
// differs at tick N, where it starts" or why the file cannot be run) and returns the exit status, 0, 1 or 2.
int verifyReplayFile(const char* path, std::FILE* out, std::FILE* err);
