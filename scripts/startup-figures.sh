#!/usr/bin/env bash
# Start-up and footprint figures of the Release game, measured in a real window on a private Xvfb with the
# swap-timestamp probe (bench/swap_probe.c) loaded into the game:
#   - process start → the main menu's first swap, and Return → the first game frame, each with a warm and
#     with a cold Mesa shader cache (a fresh MESA_SHADER_CACHE_DIR for every cold run);
#   - resident memory (VmRSS) in the start view after "New", once it has settled;
#   - then a quick save (F5) and a quick load (F9): F9 → the loaded frame's swap (the end of the longest
#     frame in the half second after the key), resident memory after it and the peak (VmHWM) during it;
#   - the processor time of a main menu left untouched for 5 s, as a share of one core.
# Each figure is the median and range of STARTUP_RUNS runs (default 10), the game and its X server pinned
# to STARTUP_CPUS (default 0,1,2: three cores; "idle" takes the three least busy over a second before the
# runs, for a shared machine), with the 1-minute load average beside it. Prints a Markdown table and
# writes it to build-release/bench-results/startup.md, each run's figures to startup-runs.txt beside it.
#   bash scripts/startup-figures.sh
#   STARTUP_CPUS=12,13,14 STARTUP_RUNS=5 bash scripts/startup-figures.sh
#   STARTUP_CPUS=idle bash scripts/startup-figures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C # $EPOCHREALTIME with a decimal point

cpus=${STARTUP_CPUS:-0,1,2}
runs=${STARTUP_RUNS:-10}
build=${BUILD_DIR:-build-release}

if [ -z "${STARTUP_SKIP_BUILD:-}" ]; then # bench.sh has built everything already
    bash scripts/install-deps.sh
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DNAMEHERE_BENCHMARKS=ON >/dev/null
    cmake --build "$build" -j6 --target namehere art swap_probe >/dev/null
fi

# The busy share of every core over one second, "core percent" a line, before anything of ours runs.
core_busy() {
    { grep '^cpu[0-9]' /proc/stat; sleep 1; grep '^cpu[0-9]' /proc/stat; } | awk '
        { core = substr($1, 4); busy = $2 + $3 + $4 + $7 + $8; idle = $5 + $6 }
        core in busyBefore {
            b = busy - busyBefore[core]; i = idle - idleBefore[core]
            printf "%d %.0f\n", core, (b + i > 0 ? 100 * b / (b + i) : 0); next }
        { busyBefore[core] = busy; idleBefore[core] = idle }'
}
busy=$(core_busy)
if [ "$cpus" = idle ]; then # the three least busy cores
    cpus=$(echo "$busy" | sort -k2,2n -k1,1n | head -n3 | cut -d' ' -f1 | sort -n | paste -sd,)
fi
cpu_list=" "
for part in ${cpus//,/ }; do cpu_list+="$(seq -s ' ' "${part%-*}" "${part#*-}") "; done # 0,4-6: " 0 4 5 6 "
busy_before=$(echo "$busy" | awk -v list="$cpu_list" 'index(list, " " $1 " ") { printf "%scpu%s %s%%", sep, $1, $2; sep = " " }')

game_dir=$(cd "$build" && pwd)
probe_library="$game_dir/bench/swap_probe.so"
[ -x "$game_dir/namehere" ] && [ -f "$probe_library" ] || { echo "no game or probe in $build" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
finish() {
    if [ -n "$game_pid" ]; then kill -KILL "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap finish EXIT

# ---------------------------------------------------------------------------------------------------
# The X server: private, pinned to the same cores as the game, as on a machine of that size
# ---------------------------------------------------------------------------------------------------

taskset -c "$cpus" Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11

# ---------------------------------------------------------------------------------------------------
# Helpers
# ---------------------------------------------------------------------------------------------------

now_us() { echo "${EPOCHREALTIME/./}"; }
load1() { cut -d' ' -f1 /proc/loadavg; }
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; } # utime + stime after ")"

# Waits until the probe file has a line matching the awk condition; prints that line or fails after $3 s.
await_line() {
    local file=$1 condition=$2 limit=$3 line deadline
    deadline=$(( $(now_us) + limit * 1000000 ))
    while [ "$(now_us)" -lt "$deadline" ]; do
        if ! kill -0 "$game_pid" 2>/dev/null; then return 1; fi
        line=$(awk "$condition { print; exit }" "$file" 2>/dev/null || true)
        if [ -n "$line" ]; then echo "$line"; return 0; fi
        sleep 0.02
    done
    return 1
}

# Resident memory in kB once two readings half a second apart differ by less than 512 kB (at most 10 s).
settled_rss() {
    local before after
    before=$(awk '/^VmRSS/ { print $2 }' "/proc/$game_pid/status")
    for _ in $(seq 20); do
        sleep 0.5
        after=$(awk '/^VmRSS/ { print $2 }' "/proc/$game_pid/status")
        if [ $(( after > before ? after - before : before - after )) -lt 512 ]; then break; fi
        before=$after
    done
    echo "$after"
}

# A run that went wrong ends the script, with the game's own output.
fail() {
    echo "$1; the game printed:" >&2
    cat "$work/game.log" >&2
    return 1
}

# F5, then F9 once the quick save lies on disk: appends the load's figures. The peak is taken from
# a fresh start (clear_refs 5 sets VmHWM to VmRSS), so it is the load's own, not generation's.
quick_load_figures() {
    local probe=$1 load=$2 save="$work/home/.local/share/namehere/saves/quicksave.save" key_us
    rm -f "$save"
    xdotool key F5
    for _ in $(seq 200); do [ -f "$save" ] && break; sleep 0.05; done
    [ -f "$save" ] || fail "no quick save"
    sleep 0.5
    echo 5 >"/proc/$game_pid/clear_refs"
    key_us=$(now_us)
    xdotool key F9
    sleep 2
    echo "load_rss $(( $(settled_rss) / 1024 )) $load" >>"$work/figures"
    echo "load_peak_rss $(( $(awk '/^VmHWM/ { print $2 }' "/proc/$game_pid/status") / 1024 )) $load" >>"$work/figures"
    awk -v key="$key_us" -v load="$load" '$1 == "swap" && $5 > key && $5 < key + 500000 {
            if (last && $5 - last > longest) { longest = $5 - last; end = $5 }
            last = $5 }
        $1 == "swap" && $5 <= key { last = $5 }
        END { if (end) printf "key_to_loaded_frame %.3f %s\n", (end - key) / 1e3, load }' "$probe" >>"$work/figures"
}

# One run: starts the game, takes the figures and stops it. $1 is the shader cache folder, $2 "full" for
# the memory and idle-menu figures too. Appends "name value load" lines to $work/figures.
run_once() {
    local cache=$1 full=$2 kind=$3 probe="$work/probe.txt" load menu_swap key_us taken frame ticks0 ticks1 t0 t1
    rm -f "$probe"
    mkdir -p "$cache" "$work/home"
    load=$(load1)
    (
        taskset -pc "$cpus" "$BASHPID" >/dev/null
        cd "$game_dir"
        export HOME="$work/home" MESA_SHADER_CACHE_DIR="$cache"
        export SWAP_PROBE_FILE="$probe" LD_PRELOAD="$probe_library"
        export SWAP_PROBE_START_US=$EPOCHREALTIME # last, just before the exec
        exec ./namehere
    ) >"$work/game.log" 2>&1 &
    game_pid=$!

    menu_swap=$(await_line "$probe" '$1 == "swap"' 60) || fail "no menu"
    echo "start_to_menu_$kind $(echo "$menu_swap" | awk '{ print $4 }') $load" >>"$work/figures"

    # The pointer rests in a corner of the window, over no item, and the menu is then left alone.
    xdotool mousemove 795 595
    sleep 2
    if [ "$full" = full ]; then
        t0=$(now_us); ticks0=$(cpu_ticks "$game_pid")
        sleep 5
        t1=$(now_us); ticks1=$(cpu_ticks "$game_pid")
        echo "menu_cpu $(awk -v d=$((ticks1 - ticks0)) -v hz="$(getconf CLK_TCK)" -v us=$((t1 - t0)) \
            'BEGIN { printf "%.2f", 100 * d / hz / (us / 1e6) }') $load" >>"$work/figures"
    fi

    # The key's time is taken just before xdotool starts, so the figure includes its start (a few ms).
    key_us=$(now_us)
    xdotool key Return
    taken=$(await_line "$probe" '$1 == "return"' 30) || fail "Return not taken"
    echo "key_taken_$kind $(echo "$taken" | awk -v key="$key_us" '{ printf "%.3f", ($3 - key) / 1e3 }') $load" \
        >>"$work/figures"
    taken=$(echo "$taken" | awk '{ print $2 }')
    # The first game frame is the first swap begun after the game took the key (a loading picture, were
    # one ever drawn in between, would count as that frame).
    frame=$(await_line "$probe" "\$1 == \"swap\" && \$3 >= $taken" 60) || fail "no game frame"
    echo "return_to_frame_$kind $(echo "$frame" | awk -v key="$key_us" '{ printf "%.3f", ($5 - key) / 1e3 }') $load" \
        >>"$work/figures"

    if [ "$full" = full ]; then
        sleep 2
        echo "start_view_rss $(( $(settled_rss) / 1024 )) $load" >>"$work/figures"
        quick_load_figures "$probe" "$load"
    fi

    kill -TERM "$game_pid" 2>/dev/null || true
    for _ in $(seq 60); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
}

# ---------------------------------------------------------------------------------------------------
# The runs
# ---------------------------------------------------------------------------------------------------

: >"$work/figures"
run_once "$work/warm-cache" no warm # fills the warm cache; its figures are dropped
: >"$work/figures"
for i in $(seq "$runs"); do run_once "$work/warm-cache" full warm; done
for i in $(seq "$runs"); do run_once "$work/cold-cache-$i" no cold; done

cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //' || echo unknown)
revision=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
# Median (the mean of the middle two for an even count) of a column of numbers.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# A table row: the figure's median, its range and the runs' median load.
summary() {
    local name=$1 label=$2 unit=$3 values
    values=$(awk -v name="$name" '$1 == name { print $2 }' "$work/figures" | sort -n)
    if [ -z "$values" ]; then echo "| $label | — | | |"; return; fi
    awk -v label="$label" -v unit="$unit" -v median="$(echo "$values" | median)" \
        -v low="$(echo "$values" | head -n1)" -v high="$(echo "$values" | tail -n1)" \
        -v load="$(awk -v name="$name" '$1 == name { print $3 }' "$work/figures" | median)" 'BEGIN {
            fmt = unit == "%" ? "%.1f" : "%.0f"
            printf "| %s | " fmt " %s | " fmt "–" fmt " | %.2f |\n", label, median, unit, low, high, load
        }'
}
{
    echo "Start-up and footprint of the Release game, median and range of $runs runs, game and X server pinned to"
    echo "CPUs $cpus (busy before the runs: $busy_before), revision $revision, $cpu; 1-minute load average beside each."
    echo
    echo "| figure | median | range | load average |"
    echo "|---|---:|---:|---:|"
    summary start_to_menu_warm "process start → main menu's first swap, warm shader cache" ms
    summary return_to_frame_warm "Return → first game frame, warm shader cache" ms
    summary key_taken_warm "Return → the game takes the key from its queue, warm shader cache" ms
    summary start_to_menu_cold "process start → main menu's first swap, cold shader cache" ms
    summary return_to_frame_cold "Return → first game frame, cold shader cache" ms
    summary start_view_rss "resident memory in the start view after \"New\"" MiB
    summary key_to_loaded_frame "F9 → the quick save's first frame (F5 just before)" ms
    summary load_rss "resident memory after that quick load" MiB
    summary load_peak_rss "peak resident memory during that quick load" MiB
    summary menu_cpu "processor time of an untouched main menu over 5 s, of one core" %
} >"$work/table.md"
mkdir -p "$build/bench-results"
cp "$work/table.md" "$build/bench-results/startup.md"
cp "$work/figures" "$build/bench-results/startup-runs.txt" # each run's figures: name, value, load
cat "$work/table.md"
