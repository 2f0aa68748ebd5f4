#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Starts a private X server when no
# display is set, so it runs the same on a desktop, over ssh and in CI.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
bash scripts/check-includes.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"

# The unit and GL tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNAMEHERE_SANITIZE=ON
cmake --build build-asan -j"$jobs" --target unit_tests gl_tests namehere

if [ -n "${DISPLAY:-}" ]; then
    bash scripts/run-tests.sh "$jobs"
else
    xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash scripts/run-tests.sh "$jobs"
fi

bash scripts/run-tsan.sh "$jobs" # the threaded world-mesh build under ThreadSanitizer
bash scripts/fuzz.sh 30 # the fuzz targets, all at once, for half a minute each
