#!/usr/bin/env bash
# package.sh [BUILD_DIR]: what `make windows` does. Installs what is missing, takes the cached
# Qt and QScintilla for Windows (building them once where they are not there yet), cross-builds
# the editor into BUILD_DIR (build-windows/ by default) and packs
#
#   BUILD_DIR/oskel-editor-<version>-windows-x64.zip
#
# with the program and the console check oskel_check.exe, the DLLs they need, Qt's platform and style plugins, Qt's Japanese texts in
# translations/ and a readme. Fails when any import of anything shipped is neither in the zip
# nor part of Windows.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
build=$(realpath -m "${1:-$windows_top/build-windows}")

bash "$here/install-deps.sh"
qt=$(bash "$here/build-qt.sh")
qsci=$(bash "$here/build-qscintilla.sh" "$qt")

# A build folder keeps the QScintilla it found first; the one built for the present patch is
# named each time (its folder changes with it).
say "cross-building the editor in $build"
mkdir -p "$build"
logged "$build/configure.log" cmake -S "$windows_top" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DEDITOR_WINDOWS_PACKAGE=ON \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DOSKEL_WINDOWS_PREFIX_PATH="$qt;$qsci" \
    -DQScintilla_DIR="$qsci/lib/cmake/QScintilla"
cmake --build "$build" --parallel "$(jobs_count)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n "$version" ]] || fail "no project version in $build/CMakeCache.txt"
name=oskel-editor-$version-windows-x64
staging=$build/package
folder=$staging/$name
zip=$build/$name.zip
rm -rf "$staging" "$zip"
mkdir -p "$folder/translations"

# Release carries no debug information; the symbol table goes too.
"$mingw_target-strip" -o "$folder/oskel_editor.exe" "$build/src/app/oskel_editor.exe"
"$mingw_target-strip" -o "$folder/oskel_check.exe" "$build/src/oskel_check/oskel_check.exe"
# The check is for scripts and CI steps: a console program, whose output a console shows.
# (The headers read whole first: grep -q would end the pipe early, and pipefail would call that
# a failure.)
headers=$("$mingw_target-objdump" -p "$folder/oskel_check.exe")
grep -q '^Subsystem.*(Windows CUI)' <<<"$headers" || fail "oskel_check.exe is no console program"
bash "$here/copy-runtime.sh" "$qt" "$folder" Core Gui Widgets Network
# The copies only: the compiler's runtime DLLs carry their debug information, two thirds of the
# package otherwise.
find "$folder" -iname '*.dll' -exec "$mingw_target-strip" --strip-unneeded {} +

# Qt's Japanese texts from Debian's package, where src/qtui/japanese_translations_win.cpp looks.
# Debian's QScintilla translations have no Japanese one; the editor's own Japanese context menu
# stands in for QScintilla's.
# The whole list is read before it is searched: grep stopping at the first match would leave
# dpkg writing into a closed pipe, which pipefail counts as a failure.
files=$(dpkg -L qt6-translations-l10n)
qm=$(grep -m1 '/qtbase_ja\.qm$' <<<"$files") ||
    fail "qt6-translations-l10n holds no qtbase_ja.qm"
cp -p "$qm" "$folder/translations/"

# For Notepad: UTF-8 with a byte order mark, CR LF line ends.
{
    printf '\xef\xbb\xbf'
    sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$here/package/readme.txt"
} >"$folder/readme.txt"

bash "$here/check-imports.sh" "$folder" >"$build/imports.txt" ||
    { cat "$build/imports.txt" >&2; fail "the package misses DLLs (list: $build/imports.txt)"; }
tail -n 1 "$build/imports.txt" >&2

# One folder in the zip, named like it, so that unpacking never scatters files.
(cd "$staging" && cmake -E tar cf "$zip" --format=zip "$name")
say "packed $zip ($(du -k "$zip" | cut -f1) KiB)"
