# scripts/stages.sh — sourced by the test scripts. Every stage of a test run runs to its end whatever the
# stages before it did, and the run ends with a table of them all, failed ones named, and a non-zero
# status when any failed. The scripts one run calls share its record through STAGE_RECORD; the script
# that opened the record prints the table.

if [ -z "${STAGE_RECORD:-}" ]; then
    STAGE_RECORD=$(mktemp "${TMPDIR:-/tmp}/namehere-stages.XXXXXX")
    export STAGE_RECORD
    stageRecordOwner=1
else
    stageRecordOwner=0
fi
stageFailures=0 # of this script's own stages

# record NAME STATUS SECONDS: notes a stage's outcome.
record() {
    local outcome=passed
    if [ "$2" -ne 0 ]; then
        outcome=FAILED
        stageFailures=$((stageFailures + 1))
    fi
    printf '%-7s %5s s  %s\n' "$outcome" "$3" "$1" >>"$STAGE_RECORD"
    echo "=== $outcome: $1 ($3 s)"
}

# stage NAME COMMAND...: runs the command as a stage and returns its status; a failure is recorded, not
# fatal, so callers under set -e write `stage ... || true` or test the status.
stage() {
    local name=$1 start=$SECONDS status=0
    shift
    echo "=== $name"
    "$@" || status=$?
    record "$name" "$status" $((SECONDS - start))
    return "$status"
}

# skip NAME WHY: a stage that could not run, which fails the run.
skip() {
    printf '%-7s %5s    %s (not run: %s)\n' FAILED - "$1" "$2" >>"$STAGE_RECORD"
    stageFailures=$((stageFailures + 1))
}

# finish: the owner prints the table and exits 1 when any stage of the run failed; any other script exits
# 1 when one of its own did.
finish() {
    if [ "$stageRecordOwner" -eq 1 ]; then
        echo
        echo "=== stages of this run"
        cat "$STAGE_RECORD"
        local failed
        failed=$(grep -c '^FAILED' "$STAGE_RECORD" || true)
        rm -f "$STAGE_RECORD"
        if [ "$failed" -gt 0 ]; then
            echo "=== $failed stage(s) failed"
            exit 1
        fi
        echo "=== every stage passed"
        exit 0
    fi
    [ "$stageFailures" -eq 0 ]
    exit $?
}
