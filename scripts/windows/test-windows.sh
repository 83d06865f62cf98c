#!/usr/bin/env bash
# test-windows.sh [TESTS_BUILD_DIR [PACKAGE_BUILD_DIR]]: the Wine stage of `make test`. Installs
# what is missing, takes the cached Qt and QScintilla for Windows (building them once where they
# are not there yet), and in one Wine session on a display of its own:
#
#   1. runs the test programs cross-built into TESTS_BUILD_DIR (build-windows-tests/), with their
#      DLLs beside them and every temporary folder under one with a Japanese name; then one
#      line per program;
#   2. starts the editor of `make windows` (PACKAGE_BUILD_DIR, build-windows/) as a user would,
#      from a folder with a Japanese name holding the made-up data of sample/: its window must
#      appear with its caption, a second copy must hand over and end with 0 while the first
#      stays, Ctrl+W must write special_db.txt back byte for byte, and Alt+F4 end it with 0.
#
# The road of one edit (a pick, a block generated and appended with Yes, Ctrl+W, the saved bytes)
# is the road test among the programs of step 1, driven from inside by QTest on the real windows
# platform. Every wait is bounded, and the session ends every Wine process and the display, also
# when a step fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
source "$here/wine-session.sh"
tests_build=$(realpath -m "${1:-$windows_top/build-windows-tests}")
package_build=$(realpath -m "${2:-$windows_top/build-windows}")
# Japanese folder names go to Wine on command lines and in the registry: as UTF-8.
export LC_ALL=C.UTF-8

caption='Oskel VevorovUvizoved Editor(ZerizIvor)  Version. 1.02(テスト版)'

bash "$here/install-deps.sh" --window-tests
qt=$(bash "$here/build-qt.sh")
qsci=$(bash "$here/build-qscintilla.sh" "$qt")

say "cross-building the test programs in $tests_build"
mkdir -p "$tests_build"
logged "$tests_build/configure.log" cmake -S "$windows_top" -B "$tests_build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEDITOR_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DOSKEL_WINDOWS_PREFIX_PATH="$qt;$qsci" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$here/wine-test.sh"
logged "$tests_build/build.log" cmake --build "$tests_build" --parallel "$(jobs_count)"
bash "$here/copy-runtime.sh" "$qt" "$tests_build/tests" Core Gui Widgets Network Test

bash "$here/package.sh" "$package_build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$package_build/CMakeCache.txt")
zip=$package_build/oskel-editor-$version-windows-x64.zip
[[ -f "$zip" ]] || fail "no package $zip"

wine_session_start
failed=()

# Every QTemporaryDir of the tests, the road's program folder among them, goes under a folder
# with a Japanese name. Wine takes TEMP and TMP from the registry, whatever the environment says.
temp="$wine_session_dir/一時 フォルダ"
mkdir -p "$temp"
for name in TEMP TMP; do
    "$WINE" reg add 'HKCU\Environment' /v "$name" /d "Z:${temp//\//\\}" /f \
        >>"$wine_session_dir/wine.log" 2>&1 || fail "could not set $name in the Wine prefix"
done

say "the test programs under Wine"
start=$SECONDS
(cd "$tests_build" && ctest --output-on-failure -j "$(jobs_count)") || failed+=("test programs")
say "test programs: $((SECONDS - start)) s"

# One line per program from ctest's log: its QtTest totals, summed over its test classes.
awk '
    /^[0-9]+\/[0-9]+ Testing: / { name = $3; passed = failed = skipped = classes = 0 }
    /^Totals: / { classes++; passed += $2; failed += $4; skipped += $6 }
    /^Test time = / { time = $4 }
    /^Test (Passed|Failed)|^Test (time out|timed out)|^Failed|^Exception/ && name != "" {
        printf "windows test_%s.exe: %s, %d classes, %d passed, %d failed, %d skipped, %s s\n",
               name, ($0 ~ /^Test Passed/ ? "passed" : "FAILED"), classes, passed, failed,
               skipped, time
        name = ""
    }' "$tests_build/Testing/Temporary/LastTest.log"

# The packaged editor as a user runs it.
real_program() {
    local unpacked=$wine_session_dir/unpacked folder="$wine_session_dir/アイテム効果 編集"
    mkdir -p "$unpacked" "$folder" || return 1
    (cd "$unpacked" && cmake -E tar xf "$zip") || return 1
    local packaged=("$unpacked"/*/oskel_editor.exe)
    [[ -f "${packaged[0]}" ]] || { say "no oskel_editor.exe in $zip"; return 1; }
    cp -a "$(dirname "${packaged[0]}")"/. "$folder"/ && cp "$windows_top"/sample/* "$folder"/ ||
        return 1
    local program="$folder/oskel_editor.exe" first_log=$wine_session_dir/first.log

    # The program's trace lines ("shown", "forward") tell when to look, rather than a guessed
    # time; Windows' C runtime ends them in CR LF.
    export OSKEL_EDITOR_TRACE=1
    "$WINE" "$program" >"$first_log" 2>&1 &
    local first=$! i
    said() { [[ -f "$first_log" ]] && tr -d "\r" <"$first_log" | grep -qx "$1"; }
    for ((i = 0; i < 600; i++)); do
        said shown && break
        kill -0 "$first" 2>/dev/null || break
        sleep 0.1
    done
    said shown || { say "the editor never showed its window: $(tail -n 5 "$first_log")"; return 1; }

    local window= name=
    for ((i = 0; i < 100; i++)); do
        window=$(xdotool search --name 'Oskel VevorovUvizoved Editor' 2>/dev/null | head -n 1) &&
            [[ -n "$window" ]] && name=$(xdotool getwindowname "$window") && break
        sleep 0.1
    done
    [[ "$name" == "$caption" ]] || { say "no window with the caption, only: '${name}'"; return 1; }
    say "real program: window $window, caption $name"

    local begin=$EPOCHREALTIME second=0
    timeout 20 "$WINE" "$program" >"$wine_session_dir/second.log" 2>&1 || second=$?
    local ms=$(((${EPOCHREALTIME/./} - ${begin/./}) / 1000))
    [[ $second -eq 0 ]] || { say "the second copy ended with $second after $ms ms"; return 1; }
    for ((i = 0; i < 100; i++)); do
        said forward && break
        sleep 0.1
    done
    said forward || { say "the first copy never came forward"; return 1; }
    kill -0 "$first" 2>/dev/null || { say "the first copy ended with the second"; return 1; }
    say "real program: the second copy handed over and ended with 0 in $ms ms; the first runs on"

    # The keys go where the X focus is; Wine makes the window it is given the active one.
    local database=$folder/special_db.txt before
    before=$(stat -c '%i %y' "$database")
    xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+w
    for ((i = 0; i < 100; i++)); do
        [[ "$(stat -c '%i %y' "$database")" != "$before" ]] && break
        sleep 0.1
    done
    [[ "$(stat -c '%i %y' "$database")" != "$before" ]] ||
        { say "Ctrl+W wrote no special_db.txt"; return 1; }
    cmp "$database" "$windows_top/sample/special_db.txt" ||
        { say "Ctrl+W changed the bytes of special_db.txt"; return 1; }
    say "real program: Ctrl+W wrote special_db.txt back byte for byte"

    xdotool windowfocus --sync "$window" key --clearmodifiers alt+F4
    local status=0
    for ((i = 0; i < 200; i++)); do
        kill -0 "$first" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$first" 2>/dev/null && { say "Alt+F4 did not end the editor"; return 1; }
    wait "$first" || status=$?
    [[ $status -eq 0 ]] || { say "the editor ended with $status"; return 1; }
    say "real program: Alt+F4 ended it with 0"
}
real_program || failed+=("the real program")

if [[ ${#failed[@]} -gt 0 ]]; then
    fail "under Wine, failed: ${failed[*]}"
fi
say "everything passed under Wine"
