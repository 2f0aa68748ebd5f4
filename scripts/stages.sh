# scripts/stages.sh — sourced by the test scripts. Every stage of a test run runs to its end whatever the
# stages before it did, and the run ends with a table of them all, failed ones named, the tests each
# skipped named too, and a non-zero status when any failed. The scripts one run calls share its folder
# through STAGE_FILES (the record, each stage's output, the tests' reports); the script that made the
# folder prints the table and removes the folder.

if [ -z "${STAGE_FILES:-}" ]; then
    STAGE_FILES=$(mktemp -d "${TMPDIR:-/tmp}/namehere-stages.XXXXXX")
    export STAGE_FILES
    stageRecordOwner=1
else
    stageRecordOwner=0
fi
STAGE_RECORD=$STAGE_FILES/record # one line a stage; "skipped" lines name the tests a stage skipped
stageFailures=0 # of this script's own stages

# record NAME STATUS SECONDS [NOTE]: notes a stage's outcome; NOTE follows its name in the table (for
# one that ran at the same time as others, whose seconds then overlap).
record() {
    local outcome=passed
    if [ "$2" -ne 0 ]; then
        outcome=FAILED
        stageFailures=$((stageFailures + 1))
    fi
    printf '%-7s %5s s  %s%s\n' "$outcome" "$3" "$1" "${4:+ ($4)}" >>"$STAGE_RECORD"
    echo "=== $outcome: $1 ($3 s)"
}

# gtestReport NAME: a path for a Google Test XML report (--gtest_output=xml:PATH) whose skipped tests
# noteSkips reads.
gtestReport() { echo "$STAGE_FILES/$1.xml"; }

# noteSkips STAGE FILE...: records the tests skipped in each file, a Google Test XML report or the
# output of ctest ("Test #N: name ...***Skipped").
noteSkips() {
    local name=$1 file test
    shift
    for file in "$@"; do
        [ -f "$file" ] || continue
        {
            sed -n 's/.*<testcase name="\([^"]*\)".*result="skipped".*classname="\([^"]*\)".*/\2.\1/p' "$file"
            sed -n 's/.*Test *#[0-9]*: \([^ ]*\) .*\*\*\*Skipped.*/\1/p' "$file"
        } | while read -r test; do
            printf 'skipped          %s: %s\n' "$name" "$test" >>"$STAGE_RECORD"
        done
    done
}

# stage NAME COMMAND...: runs the command as a stage and returns its status; a failure is recorded, not
# fatal, so callers under set -e write `stage ... || true` or test the status. The output is shown as it
# comes and kept, so that the tests ctest skipped are named in the table.
stage() {
    local name=$1 start=$SECONDS status=0 output
    shift
    echo "=== $name"
    output=$(mktemp "$STAGE_FILES/output.XXXXXX")
    "$@" 2>&1 | tee "$output" || status=${PIPESTATUS[0]}
    record "$name" "$status" $((SECONDS - start))
    noteSkips "$name" "$output"
    rm -f "$output"
    return "$status"
}

# expect TEXT: says, before a stage, what output of it is expected and no fault.
expect() { echo "=== expected: $*"; }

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
        echo "=== stages of this run (wall-clock seconds)"
        grep -v '^skipped' "$STAGE_RECORD"
        local failed skipped
        failed=$(grep -c '^FAILED' "$STAGE_RECORD" || true)
        skipped=$(grep -c '^skipped' "$STAGE_RECORD" || true)
        if [ "$skipped" -gt 0 ]; then
            echo "=== $skipped test(s) skipped, not passed:"
            grep '^skipped' "$STAGE_RECORD" | sed 's/^skipped */  /'
        fi
        rm -rf "$STAGE_FILES"
        if [ "$failed" -gt 0 ]; then
            echo "=== $failed stage(s) failed"
            exit 1
        fi
        if [ "$skipped" -gt 0 ]; then
            echo "=== every stage passed, with $skipped test(s) skipped (above)"
        else
            echo "=== every stage passed, no test skipped"
        fi
        exit 0
    fi
    [ "$stageFailures" -eq 0 ]
    exit $?
}
