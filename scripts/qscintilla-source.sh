#!/usr/bin/env bash
# Prints the folder of Debian's qscintilla2 source, of the version the installed
# libqscintilla2-qt6-l10n comes from, unpacked once into the cache that the Windows build uses
# (${XDG_CACHE_HOME:-~/.cache}/oskel-editor/src/), from where every build of this machine takes
# it. The Linux build compiles it with cmake/qscintilla/ into the editor, as the Windows build
# does: Debian's own library keeps Scintilla's assertions, one of which ends the program on a
# click beside a very long line.
set -euo pipefail
source "$(dirname "$0")/windows/common.sh"

read -r source_package source_version < <(source_of libqscintilla2-qt6-l10n) ||
    fail "libqscintilla2-qt6-l10n is not installed: run scripts/install-deps.sh"
folder=$cache_root/src/${source_package}_${source_version#*:}-unpacked
if [[ ! -f "$folder/.complete" ]]; then
    hold_lock "$cache_root/src/.unpack.lock"
fi
if [[ ! -f "$folder/.complete" ]]; then
    orig=$(fetch_source "$source_package" "$source_version")
    rm -rf "$folder"
    mkdir -p "$folder"
    tar -xf "$orig" -C "$folder"
    touch "$folder/.complete"
fi
sources=("$folder"/qscintilla2-*)
[[ -f "${sources[0]}/src/Qsci/qsciscintilla.h" ]] || fail "no QScintilla source in $folder"
echo "${sources[0]}"
