#!/usr/bin/env bash
# test-windows.sh [TESTS_BUILD_DIR [PACKAGE_BUILD_DIR [LINUX_BUILD_DIR]]]: the Wine stage of `make test`. Installs
# what is missing, takes the cached Qt and QScintilla for Windows (building them once where they
# are not there yet), and in one Wine session on a display of its own:
#
#   1. runs the test programs cross-built into TESTS_BUILD_DIR (build-windows-tests/), with their
#      DLLs beside them and every temporary folder under one with a Japanese name; then one
#      line per program;
#   2. starts the editor of `make windows` (PACKAGE_BUILD_DIR, build-windows/) as a user would,
#      from a folder with a Japanese name holding the made-up data of sample/: its window must
#      appear with its caption, a second copy must hand over and end with 0 while the first
#      stays, and leave the first window the active one while another program was in front;
#      OSKEL_DOUBLE_STARTS (20) double starts at once must lose no hand-over; Ctrl+W must write
#      special_db.txt back byte for byte; keys typed and the copy killed, a new start must ask
#      復元確認 and Ctrl+W write the keys; a match found with Ctrl+F, すべて置換 in Ctrl+H and a
#      line reached with Ctrl+G must edit the text where they say, as Ctrl+W then writes it;
#      Alt+F4 end it with 0; at 120 and 144 dots per inch its window must scale whole, every
#      control in proportion and its text at its point size, nothing cut off (scaled-screens.sh).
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
linux_build=$(realpath -m "${3:-$windows_top/build}")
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
    -DQScintilla_DIR="$qsci/lib/cmake/QScintilla" \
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

# A laptop's screen of the size that Windows offers 125 % and 150 % on: the editor's window at
# 150 % (some 1260 x 860) must lie on it whole for its picture to show every control.
wine_screen=1920x1080
wine_session_start

# Every QTemporaryDir of the tests, the road's program folder among them, goes under a folder
# with a Japanese name. Wine takes TEMP and TMP from the registry, whatever the environment says.
temp="$wine_session_dir/一時 フォルダ"
mkdir -p "$temp"
for name in TEMP TMP; do
    "$WINE" reg add 'HKCU\Environment' /v "$name" /d "Z:${temp//\//\\}" /f \
        >>"$wine_session_dir/wine.log" 2>&1 || fail "could not set $name in the Wine prefix"
done

# A small disk of its own, which the save's test fills to the last byte (root alone may mount
# it; elsewhere that test says it skips). Unmounted before the session's folder goes, also when
# a step fails.
small_disk="$wine_session_dir/小さなディスク"
small_disk_stop() {
    if mountpoint -q "$small_disk"; then umount -l "$small_disk" || true; fi
}
mkdir -p "$small_disk"
if [[ $(id -u) -eq 0 ]] && mount -t tmpfs -o size=4m tmpfs "$small_disk"; then
    trap 'small_disk_stop; wine_session_stop' EXIT
    export OSKEL_SMALL_DISK="$small_disk"
fi

# A Japanese system (code page 932) for the tests that ask for one with OSKEL_WINE_LOCALE
# (scripts/windows/wine-test.sh); the machine need not have the locale itself.
mkdir -p "$wine_session_dir/locales"
localedef -i ja_JP -f UTF-8 "$wine_session_dir/locales/ja_JP.UTF-8" ||
    fail "could not compile the ja_JP.UTF-8 locale for Wine"
export OSKEL_WINE_LOCPATH=$wine_session_dir/locales

# The same folder also as drive T:, as `subst` gives it: the single-instance test starts one
# program file under both drive letters.
ln -s "$temp" "$WINEPREFIX/dosdevices/t:"
export OSKEL_SECOND_DRIVE=T:

# The road's pickers as the Linux build draws them, for the Windows road to be compared with
# (tests/road/picker_pictures.h); LINUX_BUILD_DIR is that of the Linux stages.
if [[ -x "$linux_build/tests/test_road" ]]; then
    pictures=$wine_session_dir/linux-pickers
    (cd "$linux_build/tests" && OSKEL_ROAD_PICTURES_OUT=$pictures QT_QPA_PLATFORM=offscreen \
        QT_LOGGING_RULES='qt.qpa.*=false' XDG_STATE_HOME=$wine_session_dir/linux-state \
        ./test_road >"$wine_session_dir/linux-road.log" 2>&1) ||
        fail "the Linux road failed: $(tail -n 20 "$wine_session_dir/linux-road.log")"
    export OSKEL_ROAD_PICTURES_LINUX=Z:$pictures
    say "the Linux road's pickers drawn, for the Windows road to match"
else
    fail "no Linux build in $linux_build to compare the pickers with (run make build first)"
fi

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
source "$here/scaled-screens.sh"
editor_unpack "$zip" "$wine_session_dir/アイテム効果 編集"
# The readme beside the program names the five data files, where the journals live and the
# settings file (which the editor must then write there, below).
settings_file='%APPDATA%\oskel-editor\oskel-editor.ini'
readme=$(tr -d '\r' <"$(dirname "$editor_program")/readme.txt")
for line in special_db.txt skillnametable.dat item_consume_db.txt item_drop_db.txt \
    item_equip_db.txt '%LOCALAPPDATA%\oskel-editor\journals\' '削除するまで' 'deletes it' '.lock' \
    "$settings_file"; do
    [[ "$readme" == *"$line"* ]] || fail "readme.txt does not say $line"
done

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
    grep -qE "^Z:\\\\.*\\\\special_db\\.txt:$((lines - 1)):2: error: missing-return: event OnAttack of item 501 " ||
    fail "oskel_check.exe did not name the missing return: $(cat "$wine_session_dir/check.out")"
say "real program: oskel_check.exe ended with 0 on the sample data and 1 on a missing return"
editor_start
window=$(editor_window)
read -r base_width base_height < <(editor_window_size "$window")
say "real program: window $window, titled $editor_caption, ${base_width}x$base_height at 96 dpi"
editor_hand_over

editor_comes_to_the_front "$window"
editor_double_starts "${OSKEL_DOUBLE_STARTS:-20}"
editor_start
window=$(editor_window)

database=$(dirname "$editor_program")/special_db.txt
# Ctrl+W in the window, then a wait of up to ten seconds for special_db.txt to be written (another
# file or another time). The keys go where the X focus is; Wine makes the window that has it the
# active one.
save_with_ctrl_w() {
    local before i
    before=$(stat -c '%i %y' "$database")
    keys_to "$window" key --clearmodifiers ctrl+w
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
# The journals in place (the test programs' own may stand beside this copy's).
live_journals() {
    find "$WINEPREFIX/drive_c/users" -path '*/oskel-editor/journals/*' -name '*.journal' \
        2>/dev/null | grep -E '/special_db-[0-9a-f]{32}(-u[0-9]+)?\.journal$' | sort || true
}
journals_before=$(live_journals)
xdotool mousemove --window "$window" 466 300 click 1
keys_to "$window" key --clearmodifiers ctrl+End type --delay 20 'journal'
# Past the second within which the journal is on the disk.
sleep 1.5
kill -KILL "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
cmp -s "$database" "$windows_top/sample/special_db.txt" ||
    fail "the killed copy left special_db.txt changed"
[[ "$(live_journals)" != "$journals_before" ]] ||
    fail "the killed copy left no journal in the user's folder"
say "real program: killed with unsaved keys"
# The program folder renamed before the next start, as a user tidying up after the crash might:
# the journal is found by special_db.txt itself.
moved="$wine_session_dir/アイテム効果 編集 移動後"
mv "$(dirname "$editor_program")" "$moved"
editor_program=$moved/oskel_editor.exe
database=$moved/special_db.txt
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
keys_to "$question" key --clearmodifiers Return
editor_wait_for shown 600 || fail "after 復元確認 the window never showed"
window=$(editor_window)
save_with_ctrl_w || fail "Ctrl+W after the restore wrote no special_db.txt"
cmp "$database" <(cat "$windows_top/sample/special_db.txt"; printf journal) ||
    fail "the restored keys did not reach special_db.txt as typed"
# The save ends the journal it restored (the writer removes it right after the write).
for ((i = 0; i < 50; i++)); do
    [[ "$(live_journals)" == "$journals_before" ]] && break
    sleep 0.1
done
[[ "$(live_journals)" == "$journals_before" ]] ||
    fail "a journal outlived the save: $(live_journals)"
say "real program: killed, moved to another folder, asked 復元確認 again, and Ctrl+W wrote the" \
    "restored keys and ended the journal"

# The 編集 menu's dialogs, by their keys: Ctrl+F finds the first VAR_STRAMOUNT (typed in lower
# case) and a letter typed replaces it; すべて置換 (Alt+A) in Ctrl+H's dialog turns every
# VAR_MAXHPAMOUNT into VAR_HP; Ctrl+G goes to line 2, where a # goes in front of "item 501".
# Enter in the find field is 次を検索. Each dialog is waited for by its title, and keys go to a
# window only once it has the X focus (a window just mapped takes a moment to get it, and keys
# sent before then are lost).
dialog_titled() {
    local title=$1 found= i
    for ((i = 0; i < 100; i++)); do
        found=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1) || true
        [[ -n "$found" ]] && echo "$found" && return 0
        sleep 0.1
    done
    fail "no dialog titled $title appeared"
}
xdotool mousemove --window "$window" 466 300 click 1
keys_to "$window" key --clearmodifiers ctrl+Home ctrl+f
find=$(dialog_titled 検索)
keys_to "$find" type --delay 20 'var_stramount'
keys_to "$find" key --clearmodifiers Return Escape
keys_to "$window" type --delay 20 'F'
keys_to "$window" key --clearmodifiers ctrl+h
replace=$(dialog_titled 置換)
keys_to "$replace" type --delay 20 'VAR_MAXHPAMOUNT'
keys_to "$replace" key --clearmodifiers alt+p
keys_to "$replace" type --delay 20 'VAR_HP'
# A button's access key presses it a tenth of a second later (Qt shows the press first).
keys_to "$replace" key --clearmodifiers alt+a
sleep 0.5
keys_to "$replace" key --clearmodifiers Escape
keys_to "$window" key --clearmodifiers ctrl+g
go_to=$(dialog_titled 行へ移動)
keys_to "$go_to" type --delay 20 '2'
keys_to "$go_to" key --clearmodifiers Return
keys_to "$window" type --delay 20 '#'
save_with_ctrl_w || fail "Ctrl+W after find, replace all and go to line wrote no special_db.txt"
cmp "$database" <(python3 -c '
import sys
text = open(sys.argv[1], "rb").read() + b"journal"
text = text.replace(b"VAR_STRAMOUNT", b"F", 1).replace(b"VAR_MAXHPAMOUNT", b"VAR_HP")
lines = text.split(b"\r\n")
lines[1] = b"#" + lines[1]
sys.stdout.buffer.write(b"\r\n".join(lines))' "$windows_top/sample/special_db.txt") ||
    fail "find, replace all and go to line did not edit special_db.txt where they said"
say "real program: Ctrl+F found, すべて置換 replaced every match, Ctrl+G reached its line"

keys_to "$window" key --clearmodifiers alt+F4
for ((i = 0; i < 200; i++)); do
    kill -0 "$editor_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$editor_pid" 2>/dev/null && fail "Alt+F4 did not end the editor"
status=0
wait "$editor_pid" || status=$?
[[ $status -eq 0 ]] || fail "Alt+F4 ended the editor with $status"
say "real program: Alt+F4 ended it with 0"
# Where the readme says, the roaming application data of the prefix's user, as the window closed
# after the last save.
settings=$(find "$WINEPREFIX/drive_c/users" -ipath '*/AppData/Roaming/oskel-editor/oskel-editor.ini' \
    -newer "$database" \
    2>/dev/null | head -n 1)
[[ -n "$settings" ]] || fail "the editor kept its window elsewhere than $settings_file"

# Display scaling of 125 % and 150 %: the window scales whole, each after the road of an edit
# compared control by control with the window at 96 after the same road. The pictures are left
# in the Windows build folder.
for dpi in 96 120 144; do
    editor_scaled "$dpi" "$base_width" "$base_height" "$package_build"
done
editor_set_dpi 96

[[ $tests_status -eq 0 ]] || fail "test programs failed under Wine (their output is above)"
say "everything passed under Wine"
