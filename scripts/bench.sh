#!/usr/bin/env bash
# Builds Release, runs every benchmark beside its same-run baseline and the frame benchmarks in a real
# window (a private Xvfb when no display is set), then the start-up and footprint figures of the real game
# (scripts/startup-figures.sh, pinned to STARTUP_CPUS, three cores by default), and writes both tables to
# docs/benchmarks.md and into the README between its bench markers.
#   bash scripts/bench.sh              # all cores
#   BENCH_CPUS=0,1 bash scripts/bench.sh   # pinned, e.g. to two cores
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=build-release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DNAMEHERE_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target benchmarks frame_benchmarks art namehere swap_probe >/dev/null

pin=()
if [ -n "${BENCH_CPUS:-}" ]; then pin=(taskset -c "$BENCH_CPUS"); fi
results="$build/bench-results"
mkdir -p "$results"
flags=(--benchmark_format=console --benchmark_color=false --benchmark_repetitions=5
       --benchmark_report_aggregates_only=true)

"${pin[@]}" "$build/bench/benchmarks" "${flags[@]}" >"$results/benchmarks.txt"
if [ -n "${DISPLAY:-}" ]; then
    "${pin[@]}" "$build/bench/frame_benchmarks" "${flags[@]}" >"$results/frame.txt"
else
    xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "${pin[@]}" "$build/bench/frame_benchmarks" "${flags[@]}" \
        >"$results/frame.txt"
fi

STARTUP_SKIP_BUILD=1 BUILD_DIR="$build" bash scripts/startup-figures.sh >/dev/null # writes startup.md

cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //' || echo unknown)
cores=${BENCH_CPUS:+pinned to CPUs $BENCH_CPUS of }$(nproc)
revision=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)

# Medians of five repetitions. A benchmark BM_X/args is set beside BM_X_Baseline/args, or BM_X_Baseline
# when the baseline takes no arguments; the ratio is the benchmark's time over its baseline's.
table=$(cat "$results/benchmarks.txt" "$results/frame.txt" | awk '
    function ms(t, unit) { return unit == "ns" ? t / 1e6 : unit == "us" ? t / 1e3 : unit == "s" ? t * 1e3 : t }
    $1 ~ /_median$/ {
        name = $1; sub(/_median$/, "", name)
        if (!(name in time)) order[n++] = name
        time[name] = ms($2 + 0, $3)
    }
    function baselineOf(name,   head, rest, slash) {
        slash = index(name, "/")
        head = slash ? substr(name, 1, slash - 1) : name
        rest = slash ? substr(name, slash) : ""
        if ((head "_Baseline" rest) in time) return head "_Baseline" rest
        if ((head "_Baseline") in time) return head "_Baseline"
        return ""
    }
    function show(t) { return t < 0.01 ? sprintf("%.2f µs", t * 1e3) : sprintf("%.3f ms", t) }
    END {
        print "| benchmark | time | baseline | baseline time | ratio |"
        print "|---|---:|---|---:|---:|"
        for (i = 0; i < n; i++) {
            name = order[i]
            if (name ~ /_Baseline/) continue
            b = baselineOf(name)
            if (b == "") printf "| %s | %s | | | |\n", name, show(time[name])
            else printf "| %s | %s | %s | %s | %.2f× |\n", name, show(time[name]), b, show(time[b]),
                        (time[b] > 0 ? time[name] / time[b] : 0)
        }
    }')

{
    echo "Measured by \`bash scripts/bench.sh\` on $(date -u +%Y-%m-%d) at revision $revision: $cpu, $cores cores."
    echo "Median wall time of five repetitions (real time for the frame benchmarks), Release build."
    echo
    echo "$table"
    echo
    cat "$results/startup.md"
} >docs/benchmarks.md

if grep -q '<!-- bench:start -->' README.md; then
    awk -v file=docs/benchmarks.md '
        /<!-- bench:start -->/ { print; while ((getline line < file) > 0) print line; skip = 1; next }
        /<!-- bench:end -->/ { skip = 0 }
        !skip' README.md >README.md.new && mv README.md.new README.md
fi
cat docs/benchmarks.md
