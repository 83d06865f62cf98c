#!/usr/bin/env bash
# try-package.sh ZIP [SCREENSHOT]: runs the packed editor under Wine as a user would. Unpacks
# ZIP, copies the folder's contents and the made-up data of sample/ into a folder with a
# Japanese name, starts oskel_editor.exe there on a private display, waits until it says its
# window is shown, goes the road of an edit with mouse and keys (item, event, categories,
# effects) and takes a picture of that window (SCREENSHOT, a PNG; the README's
# docs/window-windows.png). Then starts a second
# copy, which must hand over and end with 0 while the first one stays and comes forward.
# Every wait is bounded; the session ends every Wine process and the display it started.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
source "$here/wine-session.sh"
zip=$(realpath "${1:?usage: try-package.sh ZIP [SCREENSHOT]}")
shot=$(realpath -m "${2:-$(dirname "$zip")/window-windows.png}")

bash "$here/install-deps.sh" --screenshot --window-tests
wine_session_start
source "$here/packaged-editor.sh"
editor_unpack "$zip" "$wine_session_dir/データ フォルダ"

# With no window manager on the display, Wine draws the title bar itself, so that the picture
# shows the caption too; its title font (Tahoma, or what stands in for it) falls back to the
# IPA Gothic for Japanese, as Windows' own caption font would show it.
"$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null 2>&1 ||
    fail "could not link the IPA Gothic to Wine's title font"
editor_start
# Its end, by wineserver -k at the session's end, is expected: no job report for it.
disown "$editor_pid"
window=$(editor_window)
say "window $window: $(xwininfo -id "$window" | sed -n 's/^xwininfo: Window id: [^ ]* //p')"

# The road of an edit, by mouse and keys as a user goes it, so that the picture shows the
# pickers in their colours: an item, the event, set 1's category and effect, set 2's category
# and effect. Places are the layout's, in pixels of the client area, which is the window's
# bottom 828x500 inside the frame Wine draws.
read -r win_width win_height < <(xdotool getwindowgeometry --shell "$window" |
    sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | paste -sd ' ')
border=$(((win_width - 828) / 2))
top=$((win_height - border - 500))
click() { xdotool mousemove --window "$window" $((border + $1)) $((top + $2)) click 1; sleep 0.3; }
# Opens the picker at X,Y and takes its row ROW (the open list starts on its first row).
pick() {
    local row=$3 i
    click "$1" "$2"
    sleep 0.3
    for ((i = 0; i < row; i++)); do xdotool key Down; done
    xdotool key Return
    sleep 0.5
}
click 60 60           # List1A: the third item
pick 340 24 3         # Combo2A: 装備時
pick 380 46 8         # Combo2A_SEL: ステータス変化
pick 560 46 1         # Combo2A_EP: ＳＴＲ
pick 380 90 5         # Combo2B_SEL: 対種族追加攻撃力（％）
pick 560 90 10        # Combo2B_RA: 竜族
xdotool mousemove --window "$window" 0 0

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

editor_hand_over
