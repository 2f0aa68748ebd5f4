#!/usr/bin/env bash
# The end-to-end tests once more, against the AddressSanitizer + UndefinedBehaviorSanitizer build of the
# game (build-asan/namehere), in parallel shards, and the soak. The game's own output goes nowhere, so its sanitizer
# reports are written to files, and any file at all fails the run. Every game process holds a GL
# context, whose drivers leak at exit beyond what a suppression can name: leak checks are off.
# The shards, each soak and the sanitizer reports are stages of their own (scripts/stages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh
shards=${1:-$(nproc)}
[ "$shards" -gt 8 ] && shards=8

logs="$PWD/build-asan/e2e-sanitizer-reports"
rm -rf "$logs"
mkdir -p "$logs"
export E2E_GAME_EXECUTABLE="$PWD/build-asan/namehere"
export ASAN_OPTIONS="detect_leaks=0:log_path=$logs/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan"

# The soak, a minute of seeded random input, beside the shards: once against the sanitized game for its
# reports, once against the plain one, whose resident memory it checks for growth.
# On a machine with few cores the soaks wait for the shards, whose pictures a busy processor slows.
soakSeconds=${SOAK_SECONDS:-60}
startSoaks() {
    soakStart=$SECONDS
    SOAK_SECONDS=$soakSeconds ./build/tests/soak_test --gtest_brief=1 \
        --gtest_output=xml:"$(gtestReport soak-sanitized)" >"$logs/../soak-sanitized.log" 2>&1 &
    soakPids=($!)
    E2E_GAME_EXECUTABLE= ASAN_OPTIONS= UBSAN_OPTIONS= SOAK_SECONDS=$soakSeconds ./build/tests/soak_test \
        --gtest_brief=1 --gtest_output=xml:"$(gtestReport soak-plain)" >"$logs/../soak-plain.log" 2>&1 &
    soakPids+=($!)
}
cores=$(nproc)
[ "$cores" -ge 8 ] && startSoaks

# The two long matches (three minutes of a network match, two of a single game) run against the plain
# game in the ctest stage only: under the sanitizers on a machine of two cores they would take most of
# the run's time, and what they check is the games' agreement, not memory. So does the amber marker of
# an order onto the lake: it shows for one second of game time, and the sanitized game's search for the
# shore (over the whole land's region) is slow enough there that no frame drawn in that second was seen
# to show it; the search itself runs under the sanitizers in the unit tests.
longMatches='NetworkMatch.TwoGamesAgreeOnEveryTurnAndTheHostPlaysOnWhenTheGuestIsGone:LongMatchSession.*'
longMatches+=':IntentSession.ARightClickOnTheLakeSendsTheUnitToTheShoreUnderAnAmberMarker'

shardStart=$SECONDS
pids=()
for ((i = 0; i < shards; i++)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i ./build/tests/e2e_tests --gtest_brief=1 \
        --gtest_filter="-$longMatches" \
        --gtest_output=xml:"$(gtestReport e2e-shard-$i)" >"$logs/../e2e-shard-$i.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        status=1
        cat "$logs/../e2e-shard-$i.log"
    fi
done
shardStage="end-to-end tests against the sanitized game ($shards shards)"
if [ "$cores" -ge 8 ]; then
    record "$shardStage" $status $((SECONDS - shardStart)) "beside the two soaks"
else
    record "$shardStage" $status $((SECONDS - shardStart))
fi
for ((i = 0; i < shards; i++)); do noteSkips "$shardStage" "$(gtestReport e2e-shard-$i)"; done
[ "$cores" -lt 8 ] && startSoaks
for log in soak-sanitized soak-plain; do
    pid=${soakPids[0]}
    soakPids=("${soakPids[@]:1}")
    status=0
    if ! wait "$pid"; then
        status=1
        cat "$logs/../$log.log"
    else
        grep -h '^soak:' "$logs/../$log.log" | sed "s/^/$log: /"
    fi
    if [ "$cores" -ge 8 ]; then
        record "$log" $status $((SECONDS - soakStart)) "beside the shards and the other soak"
    else
        record "$log" $status $((SECONDS - soakStart)) "beside the other soak"
    fi
    noteSkips "$log" "$(gtestReport "$log")"
done
status=0
if [ -n "$(ls -A "$logs")" ]; then
    echo "sanitizer reports from the game:"
    cat "$logs"/*
    status=1
fi
record "no sanitizer report from the game" $status 0
finish
