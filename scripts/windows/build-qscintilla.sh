#!/usr/bin/env bash
# Builds QScintilla for 64-bit Windows as a static library from Debian's qscintilla2 source of
# the host's version, with cmake/qscintilla/CMakeLists.txt, against the cached Qt (QT_PREFIX as
# the first argument, or whatever scripts/windows/build-qt.sh gives), and installs it into
#
#   ${XDG_CACHE_HOME:-~/.cache}/oskel-editor/qscintilla-<version>-mingw64-<hash>/
#
# where the hash covers that Qt, the Debian version, our CMake project and the sources it adds
# (the patches of the line layout and the font names), and the toolchain. As
# with Qt, only a folder with its .complete marker counts. Prints the install prefix on standard
# output. Builds with $JOBS parallel jobs, or as many as there are cores.
set -euo pipefail
source "$(dirname "$0")/common.sh"

qt_prefix=${1:-$(bash "$(dirname "$0")/build-qt.sh")}
[[ -f "$qt_prefix/.complete" ]] || fail "no finished Qt build in '$qt_prefix'"

read -r source_package source_version < <(source_of libqscintilla2-qt6-l10n) ||
    fail "libqscintilla2-qt6-l10n is not installed: run scripts/windows/install-deps.sh"
version=$(upstream_version "$source_version")
project=$windows_top/cmake/qscintilla
key=$({
    basename "$qt_prefix"
    echo "$source_package $source_version"
    grep -v -E '^\s*(#|$)' "$project/CMakeLists.txt"
    cat "$project"/*.patch "$project"/*.cpp "$project"/*.h
    toolchain_identity
} | short_hash)
name=qscintilla-$version-mingw64-$key
prefix=$cache_root/$name

cached_or_locked "$name"
start_build "$name" "$source_package" "$source_version"
jobs=$(jobs_count)
say "building QScintilla $version for Windows with $jobs jobs into $prefix (log: $log)"

start=$SECONDS
tar -xf "$orig" -C "$work"
sources=("$work"/qscintilla2-*)
logged "$log" cmake -S "$project" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
    -DOSKEL_WINDOWS_PREFIX_PATH="$qt_prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DQSCINTILLA_SOURCE_DIR="${sources[0]}"
logged "$log" cmake --build "$work/build" --parallel "$jobs"
logged "$log" cmake --install "$work/build"
{
    echo "QScintilla $source_version for x86_64 Windows, static, key $key"
    echo "built against $qt_prefix"
} >"$prefix/.complete.partial"
mv "$prefix/.complete.partial" "$prefix/.complete"
rm -rf "$work"
say "QScintilla ready in $((SECONDS - start)) s: $prefix"
echo "$prefix"
