// app/main.cpp — the executable: the arguments, then everything else lives in the game library.
#include <cstdio>

#include "app/command_line.h"
#include "app/net_play.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    NetRequest request;
    const int status = handleCommandLine(argc, argv, stdout, stderr, &request);
    if (status >= 0) return status;
    return runProgram(request);
}
