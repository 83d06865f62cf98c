# shellcheck shell=bash
# Shared by the Windows build scripts (sourced, not run). Everything they build or download goes
# to a cache outside the repository, one folder per version and options, so that every worktree
# and every later run on this machine takes it as it is.

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/oskel-editor
mingw_target=x86_64-w64-mingw32
windows_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
toolchain_file=$windows_top/cmake/mingw-w64-x86_64.cmake

say() { echo "[$(basename "$0")] $*" >&2; }
fail() {
    say "error: $*"
    exit 1
}

as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        fail "needs root or sudo for: $*"
    fi
}

# Holds an exclusive lock on FILE until the script ends, waiting for whoever has it. The build
# that waited then finds the other's finished result and takes it.
hold_lock() {
    local file=$1 fd
    mkdir -p "$(dirname "$file")"
    exec {fd}>"$file"
    if ! flock -n "$fd"; then
        say "waiting for $file (another build holds it)"
        flock "$fd"
    fi
}

short_hash() { sha256sum | cut -c1-12; }

# What decides the compiled code besides the options: the compiler, the MinGW-w64 headers and
# runtime, and the toolchain file (its comments left out, so rewording one rebuilds nothing).
toolchain_identity() {
    "$mingw_target-g++-posix" --version | sed -n 1p
    dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    grep -v -E '^\s*(#|$)' "$toolchain_file"
}

# The source package and its version that an installed binary package was built from.
source_of() { dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1"; }

# 6.4.2+dfsg-10 -> 6.4.2, 1:2.13.3+dfsg-3 -> 2.13.3
upstream_version() { sed -E 's/^[0-9]+://; s/[+~-].*$//' <<<"$1"; }

# True when apt knows the source package in that version.
source_known() {
    apt-cache showsrc "$1" 2>/dev/null | grep -qx "Version: $2"
}

# `apt-get source` needs a deb-src entry. Where the machine has none at all, one is made from its
# own Debian entries, the same places with the type changed, in a file of its own; a mirror's
# address is never written anywhere but there.
ensure_deb_src() {
    local package=$1 version=$2
    source_known "$package" "$version" && return 0

    local entries=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list
                   /etc/apt/sources.list.d/*.sources)
    local own=/etc/apt/sources.list.d/oskel-editor-deb-src.sources
    if ! grep -s -q -E '^\s*(deb-src\s|Types:.*\bdeb-src\b)' "${entries[@]}"; then
        local made
        made=$(debian_entries_as_deb_src)
        [[ -n "$made" ]] ||
            fail "no Debian apt entry to make a deb-src entry from; add one for $package"
        say "no deb-src entry: writing $own from the machine's own entries"
        as_root tee "$own" >/dev/null <<<"$made"
    fi
    say "apt-get update for the source lists"
    as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
    source_known "$package" "$version" ||
        fail "apt offers no source of $package $version: a deb-src entry for it is needed"
}

# The Debian installer's own entries (sources.list in one-line form, debian.sources in deb822
# form) as deb-src entries in deb822 form. Other files are left out: a third-party repository
# often serves no sources, and a missing index would make apt-get update fail.
debian_entries_as_deb_src() {
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:([^\n]*[ \t])?deb([ \t\n]|$)/ && !/(^|\n)Enabled: *no/ {
                 sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
            /etc/apt/sources.list.d/debian.sources
    fi
    if [[ -f /etc/apt/sources.list ]]; then
        # deb [options] URI suite components...
        awk '$1 == "deb" {
                 i = 2; opts = ""
                 if ($2 ~ /^\[/) {
                     while ($i !~ /\]$/) { opts = opts " " $i; i++ }
                     opts = opts " " $i; i++
                 }
                 uri = $i; suite = $(i + 1); comps = ""
                 for (j = i + 2; j <= NF && $j !~ /^#/; j++) comps = comps " " $j
                 print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite
                 print "Components:" comps
                 if (match(opts, /signed-by=[^] ]+/))
                     print "Signed-By: " substr(opts, RSTART + 10, RLENGTH - 10)
                 print "" }' /etc/apt/sources.list
    fi
}

# Downloads (once) the Debian source package PACKAGE of VERSION into the cache and prints the
# path of its upstream tarball. Only the .orig tarball is used: Debian's patches are not needed.
fetch_source() {
    local package=$1 version=$2
    local folder=$cache_root/src/${package}_${version#*:}
    if [[ ! -f "$folder/.complete" ]]; then
        hold_lock "$cache_root/src/.lock"
    fi
    if [[ ! -f "$folder/.complete" ]]; then
        ensure_deb_src "$package" "$version"
        rm -rf "$folder" "$folder.partial"
        mkdir -p "$folder.partial"
        say "downloading the source of $package $version"
        (cd "$folder.partial" && apt-get source --download-only -qq "$package=$version") >&2 ||
            fail "apt-get source $package=$version failed"
        touch "$folder.partial/.complete"
        mv "$folder.partial" "$folder"
    fi
    local tarballs=("$folder"/*.orig.tar.*)
    [[ -f "${tarballs[0]}" ]] || fail "no .orig tarball in $folder"
    echo "${tarballs[0]}"
}

# Wine's own Marlett, the symbol font its title bars draw their buttons with, from Debian's
# fonts-wine of the installed Wine's version: downloaded once into the cache and printed, never
# installed (installed, Wine's other fonts would change every window of every Wine session on
# the machine). Without it the buttons show as the letters "0", "1" and "r".
wine_marlett() {
    local version
    version=$(dpkg-query -W -f='${Version}' wine64)
    local folder=$cache_root/fonts-wine_${version#*:}
    if [[ ! -f "$folder/.complete" ]]; then
        hold_lock "$cache_root/.fonts-wine.lock"
    fi
    if [[ ! -f "$folder/.complete" ]]; then
        rm -rf "$folder" "$folder.partial"
        mkdir -p "$folder.partial/deb"
        say "downloading fonts-wine $version for Wine's title bar buttons"
        (cd "$folder.partial/deb" && apt-get download -qq "fonts-wine=$version") >&2 ||
            fail "apt-get download fonts-wine=$version failed"
        dpkg-deb -x "$folder.partial"/deb/fonts-wine_*.deb "$folder.partial/unpacked" ||
            fail "could not unpack fonts-wine"
        cp "$folder.partial/unpacked/usr/share/wine/fonts/marlett.ttf" "$folder.partial/" ||
            fail "no marlett.ttf in fonts-wine $version"
        rm -rf "$folder.partial/deb" "$folder.partial/unpacked"
        touch "$folder.partial/.complete"
        mv "$folder.partial" "$folder"
    fi
    echo "$folder/marlett.ttf"
}

# Runs a build step with its output in LOG; on failure shows the end of it.
logged() {
    local log=$1
    shift
    if ! "$@" >>"$log" 2>&1; then
        tail -n 40 "$log" >&2
        fail "failed: $* (whole log: $log)"
    fi
}

jobs_count() { echo "${JOBS:-$(nproc)}"; }

# The cache folder NAME: when it is complete (after waiting for a build of it that is under way),
# prints its path and ends the script; otherwise returns holding its lock, for the caller to
# build it.
cached_or_locked() {
    local name=$1
    if [[ ! -f "$cache_root/$name/.complete" ]]; then
        hold_lock "$cache_root/$name.lock"
    fi
    if [[ -f "$cache_root/$name/.complete" ]]; then
        echo "$cache_root/$name"
        exit 0
    fi
}

# Starts building the cache folder NAME from the source package PACKAGE VERSION: sets `orig` (the
# downloaded source), `work` (an empty work folder) and `log` (an empty log), with what a run
# that was cut off left of NAME removed.
start_build() {
    local name=$1
    orig=$(fetch_source "$2" "$3")
    work=$cache_root/build/$name
    log=$cache_root/logs/$name.log
    rm -rf "$cache_root/$name" "$work"
    mkdir -p "$work" "$(dirname "$log")"
    : >"$log"
}
