#!/usr/bin/env bash
# Runs the built tests on the current display; scripts/test.sh builds first and provides a display.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# allocator_may_return_null: some tests ask for more memory than there is and check the failure is handled.
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 ./build-asan/tests/unit_tests --gtest_brief=1
# Mesa and libX11 leak a little at exit, beyond what a suppression can name: no leak check with a window.
ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 ./build-asan/tests/gl_tests --gtest_brief=1
ctest --test-dir build --output-on-failure -j"$jobs"
bash scripts/run-sanitized-e2e.sh "$jobs"
