#!/usr/bin/env bash
# The packaging checks of the test command, each a stage, each in fresh folders of its own under the
# temporary directory (removed at the end), so they neither meet the developer's build trees nor another
# run's:
#   - the README's order: play.sh's build, then `cmake --install` into a new prefix, then the installed
#     launcher answers --version; a tree missing a built file installs nothing;
#   - scripts/build-deb.sh twice, in two build folders, gives the same bytes, and lintian passes it;
#   - debian/ builds the same package with dpkg-buildpackage, and its source package, both lintian-clean.
#   bash scripts/check-packaging.sh [jobs]
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh
export JOBS=${1:-$(nproc)}
version=$(sed -n 's/^project(namehere VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/namehere-packaging.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# lintian leaves its own scratch files behind in the temporary folder: keep them in ours.
mkdir -p "$scratch/tmp"
export TMPDIR="$scratch/tmp"

# The README's order on a tree no other target has built: only what play.sh builds is there to install.
readmeOrder() {
    BUILD_DIR="$scratch/play-build" bash scripts/play.sh --build-only >"$scratch/play.log" 2>&1 ||
        { tail -20 "$scratch/play.log"; return 1; }
    # A tree missing one built file (the man page) is refused whole: nothing lands under the prefix.
    mv "$scratch/play-build/packaging/namehere.6.gz" "$scratch/man.gz"
    if cmake --install "$scratch/play-build" --prefix "$scratch/half" >"$scratch/install.log" 2>&1 ||
        [ -e "$scratch/half" ]; then
        echo "an install without the man page went ahead:"; cat "$scratch/install.log"; return 1
    fi
    mv "$scratch/man.gz" "$scratch/play-build/packaging/namehere.6.gz"
    cmake --install "$scratch/play-build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log"; return 1; }
    local answer
    answer=$(cd / && "$scratch/prefix/games/namehere" --version) || return 1
    [ "$answer" = "namehere $version" ] || { echo "the installed game says '$answer'"; return 1; }
    echo "installed into a new prefix after play.sh: $answer"
}

# Two builds from nothing: every time stamp the package holds comes from SOURCE_DATE_EPOCH.
reproducibleDeb() {
    local first second
    first=$(bash scripts/build-deb.sh "$scratch/deb-1" | tail -1) || return 1
    second=$(bash scripts/build-deb.sh "$scratch/deb-2" | tail -1) || return 1
    sha256sum "$first" "$second"
    [ "$(sha256sum <"$first")" = "$(sha256sum <"$second")" ] || { echo "the two builds differ"; return 1; }
    lintian --fail-on error,warning "$first"
}

# The Debian way, from a copy of the files git knows (as committed or changed, not the build trees): an
# upstream tarball without debian/, then a binary and a source package, which must match CPack's.
debianBuild() {
    local tree="$scratch/debian/namehere-$version" cpack
    mkdir -p "$tree"
    git ls-files -z --cached --others --exclude-standard | xargs -0 -I{} cp --parents -P {} "$tree/" 2>/dev/null
    tar --sort=name --mtime="@$(git log -1 --format=%ct)" --owner=0 --group=0 --numeric-owner \
        --exclude="namehere-$version/debian" -C "$scratch/debian" -cJf \
        "$scratch/debian/namehere_$version.orig.tar.xz" "namehere-$version"
    (cd "$tree" && dpkg-buildpackage -us -uc -b -j"$JOBS" >"$scratch/debian-binary.log" 2>&1) ||
        { tail -30 "$scratch/debian-binary.log"; return 1; }
    (cd "$tree" && dpkg-buildpackage -us -uc -S >"$scratch/debian-source.log" 2>&1) ||
        { tail -30 "$scratch/debian-source.log"; return 1; }
    lintian --fail-on error,warning "$scratch"/debian/namehere_*_amd64.changes "$scratch"/debian/namehere_*.dsc ||
        return 1
    cpack=$(ls "$scratch"/deb-1/package/namehere_*.deb 2>/dev/null || bash scripts/build-deb.sh "$scratch/deb-1" | tail -1)
    samePackage "$cpack" "$scratch"/debian/namehere_*_amd64.deb
}

# A package's files and their modes, without the root folder's entry that only dpkg-deb writes.
packageFiles() { dpkg-deb -c "$1" | awk '$6 != "./" {print $1, $6}' | sort; }

# The names a Depends field lists, one a line, without the versions.
dependedNames() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/(.*//; s/ //g' | sort; }

# Two packages are the same one: the same fields a user sees and the same files, bar dpkg's own md5sums.
samePackage() {
    local field
    for field in Package Version Architecture Section Priority Maintainer Recommends Homepage Description; do
        diff <(dpkg-deb -f "$1" "$field") <(dpkg-deb -f "$2" "$field") >/dev/null ||
            { echo "the packages' $field differs:"; diff <(dpkg-deb -f "$1" "$field") <(dpkg-deb -f "$2" "$field"); return 1; }
    done
    diff <(dependedNames "$1") <(dependedNames "$2") || { echo "the packages depend on other packages"; return 1; }
    diff <(packageFiles "$1") <(packageFiles "$2") ||
        { echo "the packages hold other files (< CPack, > dpkg-buildpackage)"; return 1; }
    echo "CPack's and dpkg-buildpackage's packages hold the same files under the same fields"
}

stage "packaging: install after play.sh, as the README says" readmeOrder
stage "packaging: two builds of the package are byte-identical, lintian-clean" reproducibleDeb
stage "packaging: debian/ builds the same package and a lintian-clean source package" debianBuild
finish
