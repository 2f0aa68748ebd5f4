#!/usr/bin/env bash
# What the game costs the rest of the desktop: another X client's round trip (XNoOp + XSync, many
# times; build/tests/round_trip) on a private Xvfb with no game, with the game at its main menu, and
# with the game playing. Run by hand after a build; prints "mean_ms max_ms" for each.
#   bash scripts/measure-x-round-trip.sh [build folder] [round trips]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
calls=${2:-20000}
probe="$build/tests/round_trip"
[ -x "$probe" ] || { echo "measure-x-round-trip: build $probe first" >&2; exit 1; }

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -noreset -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
read -r number <&3
export DISPLAY=":$number" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
game=
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT

echo "no game:      $("$probe" "$calls")"
(cd "$build" && exec ./namehere) &
game=$!
xdotool search --sync --name '^~NameHere~$' >/dev/null
sleep 3
echo "main menu:    $("$probe" "$calls")"
xdotool mousemove 400 300 key Return
sleep 8 # the world is generated and the first frames are drawn
kill -0 "$game"
echo "playing:      $("$probe" "$calls")"
