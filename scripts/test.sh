#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Starts a private X server when no
# display is set, so it runs the same on a desktop, over ssh and in CI. Every test stage runs even after
# another failed; the run ends with a table of the stages and fails when any did.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh
jobs=$(nproc)

stage "install the packages" bash scripts/install-deps.sh test
stage "folder layering" bash scripts/check-includes.sh
built=0
stage "build" bash -c "cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build -j$jobs" || built=1
# The unit and GL tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
stage "sanitized build" bash -c "cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNAMEHERE_SANITIZE=ON &&
    cmake --build build-asan -j$jobs --target unit_tests gl_tests namehere" || built=1

if [ "$built" -ne 0 ]; then
    skip "the tests" "a build failed"
elif [ -n "${DISPLAY:-}" ]; then
    bash scripts/run-tests.sh "$jobs" || true # records its own stages
else
    before=$(wc -l <"$STAGE_RECORD")
    xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash scripts/run-tests.sh "$jobs" ||
        [ "$(wc -l <"$STAGE_RECORD")" -gt "$before" ] || skip "the tests" "xvfb-run failed"
fi

stage "thread sanitizer" bash scripts/run-tsan.sh "$jobs" # the threaded world-mesh build
# The install after play.sh, the reproducible package, debian/'s package and source package, lintian.
bash scripts/check-packaging.sh "$jobs" || true # records its own stages
stage "fuzzing" bash scripts/fuzz.sh 30 # the fuzz targets, all at once, for half a minute each
finish
