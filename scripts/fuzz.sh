#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs them all at once, each for a bounded time:
#   scripts/fuzz.sh [seconds per target, default 30]
# Fails when any target finds something: a crash, a leak, a timeout, an allocation over the limit or an
# undefined-behaviour report. The inputs behind a finding are kept in build-fuzz/findings/; what the
# targets learn is kept in build-fuzz/corpus/ and grows from one local run to the next.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
build=${FUZZ_BUILD_DIR:-build-fuzz}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then # libFuzzer takes 0 for "no limit"
    echo "usage: scripts/fuzz.sh [seconds per target, a positive whole number]" >&2
    exit 2
fi

bash scripts/install-deps.sh
cmake -S fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)"

# Fresh seeds every run: our own PNGs of every colour type and depth, the game's two images, and texts.
rm -rf "$build/seeds" "$build/findings" "$build/logs"
mkdir -p "$build/seeds/png" "$build/seeds/hex" "$build/seeds/save" "$build/seeds/settings" "$build/seeds/replay" "$build/seeds/net" \
    "$build/seeds/mission" \
    "$build/findings" "$build/logs"
"$build/make_seeds" "$build/seeds/png" "$build/seeds/hex"
"$build/make_save_seeds" "$build/seeds/save" "$build/seeds/settings"
"$build/make_replay_seeds" "$build/seeds/replay"
"$build/make_net_seeds" "$build/seeds/net"
cp assets/Terrain.png assets/Face.png "$build/seeds/png/"
cp data/missions/*.mission "$build/seeds/mission/" # the shipped missions

# Memory. The largest image the loader accepts is 256 MiB of pixels, so one allocation above 320 MiB is a
# finding; the decoder skips every ancillary chunk but tRNS and caps chunk memory, so a forged chunk
# length costs nothing. A save's header bounds each grid to 64 MiB before anything is allocated. A unit
# taking 20 s under the sanitizers hangs.
malloc_limit=${FUZZ_MALLOC_LIMIT_MB:-320}
rss_limit=${FUZZ_RSS_LIMIT_MB:-2048}
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
targets=(png_memory_fuzz:png png_file_fuzz:png hex_fuzz:hex save_memory_fuzz:save settings_fuzz:settings replay_fuzz:replay net_message_fuzz:net mission_fuzz:mission)
pids=()
for entry in "${targets[@]}"; do
    name=${entry%%:*}
    kind=${entry##*:}
    mkdir -p "$build/corpus/$name"
    "$build/$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb="$rss_limit" -malloc_limit_mb="$malloc_limit" \
        -dict="fuzz/$kind.dict" -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
        "$build/corpus/$name" "$build/seeds/$kind" >"$build/logs/$name.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    name=${targets[$i]%%:*}
    status=0
    wait "${pids[$i]}" || status=$?
    log="$build/logs/$name.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1)
    findings=$(find "$build/findings" -name "$name-*" | wc -l)
    kinds=""
    for kind in crash leak timeout oom slow-unit; do
        kinds+=", $(find "$build/findings" -name "$name-$kind-*" | wc -l) $kind"
    done
    echo "$name: ${runs:-?} runs, ${coverage:-no coverage line}$kinds, exit $status"
    if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
        failed=1
        echo "---- $log (end) ----"
        tail -60 "$log"
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "fuzzing found faults; the inputs are in $build/findings/"
    exit 1
fi
echo "fuzzing: ${#targets[@]} targets, ${seconds} s each, no findings"
