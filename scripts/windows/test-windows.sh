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
#      stays, Ctrl+W must write special_db.txt back byte for byte; keys typed and the copy
#      killed, a new start must ask 復元確認 and Ctrl+W write the keys; Alt+F4 end it with 0;
#   3. runs the packed oskel_check.exe as a CI step would, on that folder and on a copy with a
#      fault planted: exit status 0 and 1, and the fault's line.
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
# oskel_check.exe is started by its tests from other folders than theirs: its DLLs stand beside
# it, as in the package.
bash "$here/copy-runtime.sh" "$qt" "$tests_build/src/oskel_check" Core

bash "$here/package.sh" "$package_build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$package_build/CMakeCache.txt")
zip=$package_build/oskel-editor-$version-windows-x64.zip
[[ -f "$zip" ]] || fail "no package $zip"

wine_session_start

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
tests_status=0
(cd "$tests_build" && ctest --output-on-failure -j "$(jobs_count)") || tests_status=$?
say "test programs: $((SECONDS - start)) s"

# One line per program from ctest's log, with the QtTest totals of all its test classes. A
# program that ended before its totals counts what it printed.
awk '
    /^[0-9]+\/[0-9]+ Testing: / { name = $3; classes = passed = failed = skipped = 0 }
    /^Totals: / { classes++; passed += $2; failed += $4; skipped += $6 }
    /^Test time = / { time = $4 }
    /^Test (Passed|Failed)/ && name != "" {
        printf "windows test_%s.exe: %s in %s s, %d test class%s: %d passed, %d failed, %d skipped\n",
               name, ($2 == "Passed." ? "passed" : "FAILED"), time, classes,
               (classes == 1 ? "" : "es"), passed, failed, skipped
        name = ""
    }' "$tests_build/Testing/Temporary/LastTest.log"

# The packed editor as a user runs it.
source "$here/packaged-editor.sh"
editor_unpack "$zip" "$wine_session_dir/アイテム効果 編集"

# The console program beside the editor, on the same data, as a CI step runs it: in English, so
# that the lines read alike whatever the console's code page.
checker=$(dirname "$editor_program")/oskel_check.exe
[[ -f "$checker" ]] || fail "no oskel_check.exe in $zip"
status=0
timeout 120 "$WINE" "$checker" --english "Z:$(dirname "$editor_program")" \
    >"$wine_session_dir/check.out" 2>"$wine_session_dir/check.err" || status=$?
[[ $status -eq 0 ]] || { cat "$wine_session_dir/check.err" >&2; fail "oskel_check.exe on the sample data ended with $status"; }
tr -d '\r' <"$wine_session_dir/check.err" | grep -q '^0 errors, ' ||
    fail "oskel_check.exe did not count the findings: $(cat "$wine_session_dir/check.err")"
faulty="$wine_session_dir/検査 フォルダ"
mkdir -p "$faulty"
cp "$windows_top"/sample/* "$faulty"/
printf 'item 501\r\n\tevent OnAttack:\r\n\tHealHP 10\r\n' >>"$faulty/special_db.txt"
lines=$(wc -l <"$faulty/special_db.txt")
status=0
timeout 120 "$WINE" "$checker" --english "Z:$faulty" >"$wine_session_dir/check.out" \
    2>"$wine_session_dir/check.err" || status=$?
[[ $status -eq 1 ]] || fail "oskel_check.exe on a planted missing return ended with $status"
tr -d '\r' <"$wine_session_dir/check.out" |
    grep -q "^special_db.txt:$((lines - 1)):2: error: missing-return: event OnAttack of item 501 " ||
    fail "oskel_check.exe did not name the missing return: $(cat "$wine_session_dir/check.out")"
say "real program: oskel_check.exe ended with 0 on the sample data and 1 on a missing return"
editor_start
window=$(editor_window)
say "real program: window $window, titled $editor_caption"
editor_hand_over

database=$(dirname "$editor_program")/special_db.txt
# Ctrl+W in the window, then a wait of up to ten seconds for special_db.txt to be written (another
# file or another time). The keys go where the X focus is; Wine makes the window that has it the
# active one.
save_with_ctrl_w() {
    local before i
    before=$(stat -c '%i %y' "$database")
    xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+w
    for ((i = 0; i < 100; i++)); do
        [[ "$(stat -c '%i %y' "$database")" != "$before" ]] && return 0
        sleep 0.1
    done
    return 1
}
save_with_ctrl_w || fail "Ctrl+W wrote no special_db.txt"
cmp "$database" "$windows_top/sample/special_db.txt" ||
    fail "Ctrl+W changed the bytes of special_db.txt"
say "real program: Ctrl+W wrote special_db.txt back byte for byte"

# Keys typed at the end of the original area, then the copy killed: started again, it asks
# 復元確認 before its window, and Enter (はい, the default) brings the keys back for Ctrl+W to
# write. The click lands inside RichTextBox1 (at 3480,2220 twips, 7035x3105 large, in the
# window's layout table: 232,148 and 469x207 pixels of the form, below the title and the menu).
xdotool mousemove --window "$window" 466 300 click 1
xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+End type --delay 20 'journal'
# Past the second within which the journal is on the disk.
sleep 1.5
kill -KILL "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
cmp -s "$database" "$windows_top/sample/special_db.txt" ||
    fail "the killed copy left special_db.txt changed"
say "real program: killed with unsaved keys"
"$WINE" "$editor_program" >"$editor_log" 2>&1 &
editor_pid=$!
question=
for ((i = 0; i < 600; i++)); do
    # Only once it is on the screen: Wine names the X window before it maps it, and focusing a
    # window that is not viewable yet fails (BadMatch) on a busy machine.
    question=$(xdotool search --onlyvisible --name '^復元確認$' 2>/dev/null | head -n 1) || true
    [[ -n "$question" ]] && break
    kill -0 "$editor_pid" 2>/dev/null || fail "started again, the editor ended without asking"
    sleep 0.1
done
[[ -n "$question" ]] || fail "started again after the kill, the editor did not ask 復元確認"
xdotool windowfocus --sync "$question" key --clearmodifiers Return
editor_wait_for shown 600 || fail "after 復元確認 the window never showed"
window=$(editor_window)
save_with_ctrl_w || fail "Ctrl+W after the restore wrote no special_db.txt"
cmp "$database" <(cat "$windows_top/sample/special_db.txt"; printf journal) ||
    fail "the restored keys did not reach special_db.txt as typed"
say "real program: killed, asked 復元確認 again, and Ctrl+W wrote the restored keys"

xdotool windowfocus --sync "$window" key --clearmodifiers alt+F4
for ((i = 0; i < 200; i++)); do
    kill -0 "$editor_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$editor_pid" 2>/dev/null && fail "Alt+F4 did not end the editor"
status=0
wait "$editor_pid" || status=$?
[[ $status -eq 0 ]] || fail "Alt+F4 ended the editor with $status"
say "real program: Alt+F4 ended it with 0"

[[ $tests_status -eq 0 ]] || fail "test programs failed under Wine (their output is above)"
say "everything passed under Wine"
