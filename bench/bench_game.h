// bench/bench_game.h — the one game record the frame benchmarks share, set up by their main.
#pragma once

#include "app/game_state.h"

// The game as start-up and the set-up of a new game left it, in the benchmarks' window.
Game& benchGame();
