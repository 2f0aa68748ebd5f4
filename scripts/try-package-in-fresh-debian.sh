#!/usr/bin/env bash
# Tries the Debian package as a new user would: a fresh Debian 12 root made with debootstrap, the .deb
# installed there with apt (which must pull the SDL 1.2 compat layer), and the installed game started
# under Xvfb inside the root, as an ordinary user, until its window shows the main menu.
#
#   sudo bash scripts/try-package-in-fresh-debian.sh [package.deb] [root folder]
#
# Either argument may come alone, in either order: one ending in .deb is the package, the other the root.
# Run by hand (needs root, debootstrap and a few minutes); not part of the test command. The root is kept
# for the next run (/var/tmp/namehere-fresh/root by default); remove it to start from nothing again. The
# window's picture is written beside the root, as ROOT-menu.xwd (and .png with ImageMagick). The package
# defaults to the one scripts/build-deb.sh writes (built here when it is missing).
set -euo pipefail
cd "$(dirname "$0")/.."

deb=""
root=""
for argument in "$@"; do
    case "$argument" in
        *.deb) deb=$argument ;;
        *) root=$argument ;;
    esac
done
root=${root:-/var/tmp/namehere-fresh/root}
root=${root%/}
picture="$root-menu"
mirror=$(sed -n 's/^URIs: *\(http[^ ]*debian\)$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
mirror=${mirror:-http://deb.debian.org/debian}

if [ "$(id -u)" -ne 0 ]; then
    echo "try-package-in-fresh-debian: run as root (debootstrap and chroot need it)" >&2
    exit 1
fi
if [ -n "$deb" ] && [ ! -f "$deb" ]; then
    echo "try-package-in-fresh-debian: no package $deb" >&2
    exit 1
fi
if [ -z "$deb" ]; then
    deb=$(bash scripts/build-deb.sh | tail -1)
fi
echo "== package: $deb"

if [ ! -x "$root/bin/sh" ]; then
    echo "== debootstrap bookworm into $root from $mirror"
    mkdir -p "$(dirname "$root")"
    debootstrap --variant=minbase bookworm "$root" "$mirror"
fi

mounted=()
cleanup() {
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
for fs in proc sys dev dev/pts; do
    mkdir -p "$root/$fs"
    mount --bind "/$fs" "$root/$fs"
    mounted+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/namehere.deb"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root "$@"; }

echo "== apt installs the package and what it depends on"
in_root apt-get update -q
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends --reinstall \
    /tmp/namehere.deb libgl1-mesa-dri xvfb xauth xdotool x11-apps
echo "== SDL 1.2 library in the root:"
in_root dpkg-query -W -f='${Package} ${Version}\n' libsdl1.2-compat-shim libsdl1.2-compat libsdl1.2debian 2>/dev/null || true
in_root sh -c 'dpkg -S "$(readlink -f /usr/lib/x86_64-linux-gnu/libSDL-1.2.so.0)"'

echo "== the installed game answers"
in_root /usr/games/namehere --version
set +e
in_root /usr/games/namehere --bogus
echo "status of a bad argument: $?"
in_root env -u DISPLAY /usr/games/namehere
echo "status with no display: $?"
set -e

echo "== the installed game under Xvfb, as a new user"
in_root sh -c 'id player >/dev/null 2>&1 || useradd -m player'
cat > "$root/tmp/play-to-menu.sh" <<'INNER'
#!/bin/sh
# Inside the root, as the new user: start the game, wait for its window, look at it, close it.
cd "$HOME"
namehere > /tmp/game.log 2>&1 &
game=$!
window=$(timeout 60 xdotool search --sync --name '^~NameHere~$' | head -1)
if [ -z "$window" ]; then
    echo "no game window appeared"; cat /tmp/game.log; exit 1
fi
sleep 8 # the first frame on an empty shader cache
xdotool getwindowname "$window"; xdotool getwindowgeometry "$window"
xwd -id "$window" -silent > /tmp/menu.xwd
kill -0 "$game" && echo "game still running at the main menu"
kill "$game"; wait "$game" 2>/dev/null
echo "game output:"; cat /tmp/game.log
INNER
chmod 755 "$root/tmp/play-to-menu.sh"
in_root su player -s /bin/sh -c \
    "PATH=/usr/bin:/bin:/usr/games xvfb-run -a -s '-screen 0 1024x768x24 -noreset' /tmp/play-to-menu.sh"
cp "$root/tmp/menu.xwd" "$picture.xwd"
if command -v convert >/dev/null; then
    convert "xwd:$picture.xwd" "$picture.png" && echo "== the window's picture: $picture.png"
fi
echo "== done"
