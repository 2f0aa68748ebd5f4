#!/usr/bin/env bash
# Runs the built tests on the current display; scripts/test.sh builds first and provides a display.
# Each stage runs whatever the others did; the run fails when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh
jobs=${1:-$(nproc)}

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# allocator_may_return_null: some tests ask for more memory than there is and check the failure is handled.
expect "AddressSanitizer's 'WARNING: AddressSanitizer failed to allocate' lines: tests that ask for more" \
    "memory than there is, to check that the failure is handled"
report=$(gtestReport unit-sanitized)
stage "unit tests (sanitized)" env ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" ./build-asan/tests/unit_tests --gtest_brief=1 \
    --gtest_output=xml:"$report"
noteSkips "unit tests (sanitized)" "$report"
# Mesa and libX11 leak a little at exit, beyond what a suppression can name: no leak check with a window.
report=$(gtestReport gl-sanitized)
stage "GL tests (sanitized)" env ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 \
    ./build-asan/tests/gl_tests --gtest_brief=1 --gtest_output=xml:"$report"
noteSkips "GL tests (sanitized)" "$report"
stage "ctest: unit, GL and end-to-end tests" ctest --test-dir build --output-on-failure -j"$jobs"
bash scripts/run-sanitized-e2e.sh "$jobs" # records its own stages
finish
