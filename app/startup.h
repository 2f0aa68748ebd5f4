// app/startup.h — the program's entry: start-up, the game set-up and the run to its exit status.
#pragma once

// Starts SDL and the window, prepares the world; SDL failing to start ends the program with status 1.
void startUp();

// Sets a new game up: camera pose, explored region, units, view box, first world mesh, clock.
void setUpGame();

// The whole program: start-up, main menu, game set-up, frame loop. Returns the exit status (0 on a
// normal quit).
int runProgram();
