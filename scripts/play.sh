#!/usr/bin/env bash
# Installs what is missing, builds the game and its art, and starts it from the folder holding the art.
#   bash scripts/play.sh [--build-only]   (--build-only: stop once it is built, ready for cmake --install)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}   # the tests point this at the tree they were built in
jobs=${JOBS:-$(nproc)}
case "${1:-}" in
    "" | --build-only) ;;
    *)
        echo "play: unknown argument '$1'; usage: play.sh [--build-only]" >&2
        exit 2
        ;;
esac

bash scripts/install-deps.sh play
if [ ! -f "$build/CMakeCache.txt" ]; then   # an existing tree keeps its own settings
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# `game`: the program, its art and everything else `cmake --install` lays out (the man page among them).
cmake --build "$build" -j"$jobs" --target game
[ "${1:-}" = --build-only ] && exit 0
cd "$build"
exec ./namehere
