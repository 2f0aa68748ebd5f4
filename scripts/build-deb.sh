#!/usr/bin/env bash
# Builds the Debian package of the game: a Release tree without tests, then CPack.
#
#   bash scripts/build-deb.sh [build folder]     (default build-release)
#
# Prints the package's path as its last line: BUILD/package/namehere_VERSION-REVISION_ARCH.deb.
# SOURCE_DATE_EPOCH is the last commit's time (or debian/changelog's newest date outside a git clone)
# unless it is set already: CPack stamps every file and archive member with it, so two builds of one
# revision give the same bytes wherever and whenever they run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
jobs=${JOBS:-$(nproc)}

bash scripts/install-deps.sh package
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if git rev-parse --git-dir >/dev/null 2>&1; then
        SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    else
        SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l debian/changelog -STimestamp)
    fi
fi
export SOURCE_DATE_EPOCH

# scripts/bench.sh shares the default folder and turns the benchmarks on there: the package needs none.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DNAMEHERE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >/dev/null
ls "$build"/package/namehere_*.deb
