#!/usr/bin/env bash
# bench-windows.sh [LINUX_BUILD_DIR [PACKAGE_BUILD_DIR]]: `make bench-windows`, not part of
# `make test`. The start-up rows of the benchmark for the packed editor under Wine, beside the
# same rows for the Linux build on the same display: the typical and the large data set of
# bench/ (written by the Linux bench_editor), each started RUNS times (5), the median of the time
# from starting the process to the program's "shown" line (window shown after the load). Two
# more rows say where Wine's fixed cost lies: a Windows program that does nothing
# (hostname.exe) started under Wine, and the editor on an empty data set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
source "$here/wine-session.sh"
linux_build=$(realpath -m "${1:-$windows_top/build}")
package_build=$(realpath -m "${2:-$windows_top/build-windows}")
runs=${RUNS:-5}
export LC_ALL=C.UTF-8

bench=$linux_build/bench/bench_editor
[[ -x "$bench" ]] || fail "no $bench: run make build first"
bash "$here/install-deps.sh" --window-tests
bash "$here/package.sh" "$package_build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$package_build/CMakeCache.txt")
zip=$package_build/oskel-editor-$version-windows-x64.zip

wine_session_start
source "$here/packaged-editor.sh"
editor_unpack "$zip" "$wine_session_dir/editor"
linux_program=$linux_build/src/app/oskel_editor

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Milliseconds from starting COMMAND... to its line "shown"; the program is then ended.
time_to_shown() {
    local log=$wine_session_dir/bench.log begin pid i
    : >"$log"
    begin=${EPOCHREALTIME/./}
    OSKEL_EDITOR_TRACE=1 "$@" >"$log" 2>&1 &
    pid=$!
    for ((i = 0; i < 6000; i++)); do
        tr -d '\r' <"$log" | grep -qx shown && break
        kill -0 "$pid" 2>/dev/null || fail "$* ended before its window showed"
        sleep 0.01
    done
    echo $(((${EPOCHREALTIME/./} - begin) / 1000))
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# One row: NAME, then the command to time RUNS times.
row() {
    local name=$1 run
    shift
    local ms
    ms=$(for ((run = 0; run < runs; run++)); do "$@"; done | median)
    printf '%-48s %8s ms\n' "$name" "$ms"
}

# Copies the program (and, for Windows, its DLLs) beside data set SET in a folder of its own.
folder_with() {
    local set=$1 kind=$2
    local folder=$wine_session_dir/$kind-$set
    if [[ ! -d "$folder" ]]; then
        mkdir -p "$folder"
        "$bench" generate "$folder" "$set" >/dev/null
        if [[ $kind == windows ]]; then
            cp -a "$(dirname "$editor_program")"/. "$folder"/
            cp "$wine_session_dir/editor/readme.txt" "$folder"/ 2>/dev/null || true
            "$bench" generate "$folder" "$set" >/dev/null
        else
            cp "$linux_program" "$folder"/
        fi
    fi
    echo "$folder"
}

wine_floor() {
    local begin=${EPOCHREALTIME/./}
    "$WINE" hostname >/dev/null 2>&1
    echo $(((${EPOCHREALTIME/./} - begin) / 1000))
}

say "start-up to the window shown, median of $runs (Linux on the same X display as Wine)"
printf '%-48s %11s\n' "row" "median"
row "Wine: a program that does nothing" wine_floor
for set in empty typical large; do
    linux=$(folder_with "$set" linux)
    windows=$(folder_with "$set" windows)
    row "Linux: start-up, $set data set" time_to_shown env QT_QPA_PLATFORM=xcb "$linux/oskel_editor"
    row "Windows under Wine: start-up, $set data set" time_to_shown "$WINE" "$windows/oskel_editor.exe"
done
