#!/usr/bin/env bash
# Installs what is missing, builds the game and its art, and starts it from the folder holding the art.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target namehere art
cd build
exec ./namehere
