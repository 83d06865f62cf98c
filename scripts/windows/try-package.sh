#!/usr/bin/env bash
# try-package.sh ZIP [SCREENSHOT]: runs the packed editor under Wine as a user would. Unpacks
# ZIP, copies the folder's contents and the made-up data of sample/ into a folder with a
# Japanese name, starts oskel_editor.exe there on a private display, waits until it says its
# window is shown, and takes a picture of that window (SCREENSHOT, a PNG). Then starts a second
# copy, which must hand over and end with 0 while the first one stays and comes forward.
# Every wait is bounded; the session ends every Wine process and the display it started.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
source "$here/wine-session.sh"
zip=$(realpath "${1:?usage: try-package.sh ZIP [SCREENSHOT]}")
shot=$(realpath -m "${2:-$(dirname "$zip")/window-windows.png}")

bash "$here/install-deps.sh" --screenshot
wine_session_start

unpacked=$wine_session_dir/unpacked
folder="$wine_session_dir/データ フォルダ"
mkdir -p "$unpacked" "$folder"
(cd "$unpacked" && cmake -E tar xf "$zip")
packaged=("$unpacked"/*/oskel_editor.exe)
[[ -f "${packaged[0]}" ]] || fail "no oskel_editor.exe in $zip"
cp -a "$(dirname "${packaged[0]}")"/. "$folder"/
cp "$windows_top"/sample/* "$folder"/
program="$folder/oskel_editor.exe"

# The program's trace lines ("shown", "forward") tell when to look, instead of a guessed time.
export OSKEL_EDITOR_TRACE=1
# With no window manager on the display, Wine draws the title bar itself, so that the picture
# shows the caption too; its title font (Tahoma, or what stands in for it) falls back to the
# IPA Gothic for Japanese, as Windows' own caption font would show it.
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
    fail "could not set Wine's X11 driver to draw its own title bars"
"$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null 2>&1 ||
    fail "could not link the IPA Gothic to Wine's title font"
first_log=$wine_session_dir/first.log
"$WINE" "$program" >"$first_log" 2>&1 &
first_pid=$!
# Its end, by wineserver -k at the session's end, is expected: no job report for it.
disown "$first_pid"

wait_for_line() {
    local line=$1 log=$2 tenths=$3 i
    for ((i = 0; i < tenths; i++)); do
        # Windows' C runtime ends the lines in CR LF.
        [[ -f "$log" ]] && tr -d '\r' <"$log" | grep -qx "$line" && return 0
        kill -0 "$first_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
wait_for_line shown "$first_log" 600 ||
    fail "the first copy never showed its window: $(tr -d '\r' <"$first_log" | tail -n 5)"

window=
for ((i = 0; i < 100; i++)); do
    window=$(xwininfo -root -tree | awk '/"Oskel VevorovUvizoved Editor/ { print $1; exit }')
    [[ -n "$window" ]] && break
    sleep 0.1
done
[[ -n "$window" ]] || fail "no window with the editor's caption on the display"
say "window $window: $(xwininfo -id "$window" | sed -n 's/^xwininfo: Window id: [^ ]* //p')"

# Shown is not yet painted: the picture is taken once two in a row are the same.
previous=
for ((i = 0; i < 50; i++)); do
    current=$(import -window "$window" rgb:- | sha256sum)
    [[ "$current" == "$previous" ]] && break
    previous=$current
    sleep 0.2
done
mkdir -p "$(dirname "$shot")"
import -window "$window" -strip -define png:compression-level=9 "png:$shot"
say "screenshot: $shot ($(du -k "$shot" | cut -f1) KiB)"

start=$(date +%s%N)
second_status=0
timeout 60 "$WINE" "$program" >"$wine_session_dir/second.log" 2>&1 || second_status=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
[[ $second_status -eq 0 ]] || fail "the second copy ended with $second_status"
say "the second copy ended with 0 after $elapsed_ms ms"
wait_for_line forward "$first_log" 100 || fail "the first copy never came forward"
kill -0 "$first_pid" 2>/dev/null || fail "the first copy did not stay"
say "the first copy came forward and runs on"
