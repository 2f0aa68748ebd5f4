#!/usr/bin/env bash
# Builds the unit tests under ThreadSanitizer in build-tsan and runs the ones that share work between
# threads: the parts runner and the world-mesh build, whole and in parts. Any race report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan -j"$jobs" --target unit_tests

# halt_on_error: the first race ends the run with a failure instead of a report lost in passing output.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ./build-tsan/tests/unit_tests --gtest_brief=1 \
    --gtest_filter='PartRunner*:WorldMesh*:SmallWorld*:SmallKnownWorld*'
