#!/usr/bin/env bash
# Installs what is missing, builds the game and its art, and starts it from the folder holding the art.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}   # the tests point this at the tree they were built in

bash scripts/install-deps.sh play
if [ ! -f "$build/CMakeCache.txt" ]; then   # an existing tree keeps its own settings
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j"$(nproc)" --target namehere art
cd "$build"
exec ./namehere
