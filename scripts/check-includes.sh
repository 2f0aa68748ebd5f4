#!/usr/bin/env bash
# Fails when a game source includes a header from a folder above its own. The folders are layered
#   geometry/ <- sim/ <- render/ <- world/ <- units/ <- audio/ <- saves/ <- net/ <- ui/ <- app/
# and each may use only itself and the folders before it, so a file's folder says what it may use.
# A folder that does not exist yet is simply empty. The simulation (sim/) also includes no SDL or GL.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(geometry sim render world units audio saves net ui app)
rank() {
    local i
    for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done
    echo -1
}

status=0
for folder in "${layers[@]}"; do
    [ -d "$folder" ] || continue
    own=$(rank "$folder")
    while IFS= read -r line; do
        file=${line%%:*}
        header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
        used=$(rank "${header%%/*}")
        if [ "$used" -gt "$own" ]; then
            echo "$file includes $header, from a folder above its own"
            status=1
        fi
    done < <(grep -Hn '^[[:space:]]*#include "' "$folder"/*.cpp "$folder"/*.h 2>/dev/null || true)
done
# The simulation runs without a window or a sound device: no SDL, GL or GLU header in it.
while IFS= read -r line; do
    echo "${line%%:*} includes a system header of the window, the screen or the sound: ${line#*#include }"
    status=1
done < <(grep -HnE '^[[:space:]]*#include <(SDL|GL/)' sim/*.cpp sim/*.h 2>/dev/null || true)
exit $status
