// app/command_line.h — the program's arguments: --help and --version answer, --verify-replay FILE runs a
// replay without a window, anything else is refused.
#pragma once

#include <cstdio>

struct NetRequest;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Reads argv. With no arguments answers -1: the game runs. --help or --version prints its text on out and
// answers 0; --verify-replay FILE runs the replay (verifyReplayFile: 0 every hash matched, 1 one differs,
// 2 the file cannot be run); any other argument, or one too many, prints a one-line usage error on err
// and answers 2. The answer other than -1 is the exit status. Null or empty argv entries count as bad
// arguments.
// --host [PORT] and --join ADDRESS[:PORT] answer -1 too, the game to run straight into the lobby that
// `request` then describes; without a request record they are refused like any other argument.
int handleCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
                      NetRequest* request = nullptr);
