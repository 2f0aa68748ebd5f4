#!/usr/bin/env bash
# Installs the Debian packages the game needs:
#   install-deps.sh play      what building and playing need, nothing more
#   install-deps.sh package   that and what scripts/build-deb.sh needs to make a Debian package
#   install-deps.sh test      all that and the test, fuzzing, benchmark, format and packaging tools (the default)
#   install-deps.sh SET --list   prints the list, one package a line, and installs nothing
# Idempotent: when everything is already present it installs nothing and needs no sudo.
set -euo pipefail

set_name=${1:-test}
case "$set_name" in
    play | package | test) ;;
    *)
        echo "install-deps: unknown set '$set_name'; usage: install-deps.sh [play|package|test] [--list]" >&2
        exit 2
        ;;
esac

packages=(
    # build: the game links SDL 1.2 (the compat layer), GL, GLU, libpng and X11 with RandR
    g++ cmake make pkg-config
    libsdl1.2-compat-dev libgl-dev libglu1-mesa-dev libpng-dev libx11-dev libxrandr-dev
    # saves: zstd for the grids, zlib for checksums
    libzstd-dev zlib1g-dev
    # network matches: ENet carries the turns
    libenet-dev
    # run: Mesa's software renderer
    libgl1-mesa-dri libglx-mesa0
)

# The tools the tests and people run, each beside the package that holds it (dpkg -S says which):
# the X server, input, screenshots by hand (xwd -root -silent), a window manager.
tools=(
    Xvfb:xvfb xvfb-run:xvfb xauth:xauth xdotool:xdotool xwd:x11-apps openbox:openbox
)

if [ "$set_name" != play ]; then
    # the Debian package of scripts/build-deb.sh: CPack's dependency lookup
    packages+=(dpkg-dev file)
fi
if [ "$set_name" = test ]; then
    packages+=(
        # tests and benchmarks
        googletest libgtest-dev libbenchmark-dev
        # fuzzing: clang's libFuzzer and sanitizer runtimes
        clang libclang-rt-14-dev zlib1g-dev
        # the network tests' delayed link between namespaces: hubs on taps, a wire that delays
        iproute2 vde-switch vde-wirefilter
        # the source's format (.clang-format)
        clang-format
        # the packaging checks: the desktop entry's and the metainfo's validators, the debhelper build of
        # debian/ and its source package, and lintian on both
        desktop-file-utils appstream debhelper lintian
    )
    for entry in "${tools[@]}"; do packages+=("${entry#*:}"); done
fi

if [ "${2:-}" = --list ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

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
"${sudo[@]}" apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
