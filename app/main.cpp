// app/main.cpp — the executable: everything lives in the game library.
#include "app/startup.h"

int main() { return runProgram(); }
