// app/command_line.h — the program's arguments: --help and --version answer, anything else is refused.
#pragma once

#include <cstdio>

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Reads argv. With no arguments answers -1: the game runs. --help or --version prints its text on out and
// answers 0; any other argument, or more than one, prints a one-line usage error on err and answers 2.
// The answer other than -1 is the exit status. Null or empty argv entries count as bad arguments.
int handleCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
