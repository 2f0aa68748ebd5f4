#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test the game headless.
# Idempotent: when everything is already present it installs nothing and needs no sudo.
set -euo pipefail

packages=(
    # build
    g++ cmake make pkg-config
    libsdl1.2-compat-dev libgl1-mesa-dev libglu1-mesa-dev libpng-dev
    # saves: zstd for the grids, zlib for checksums
    libzstd-dev zlib1g-dev
    # run: Mesa's software renderer
    libgl1-mesa-dri libglx-mesa0
    # tests and benchmarks
    googletest libgtest-dev libbenchmark-dev
    # headless end-to-end tests: the X library the tests talk to the server with
    libx11-dev
    # fuzzing: clang's libFuzzer and sanitizer runtimes
    clang libclang-rt-14-dev zlib1g-dev
    # the Debian package: CPack's dependency lookup
    dpkg-dev file
)

# The tools the tests and people run, each beside the package that holds it (dpkg -S says which):
# the X server, input, screenshots by hand (xwd -root -silent), a window manager.
tools=(
    Xvfb:xvfb xvfb-run:xvfb xauth:xauth xdotool:xdotool xwd:x11-apps openbox:openbox
)
for entry in "${tools[@]}"; do packages+=("${entry#*:}"); done

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
