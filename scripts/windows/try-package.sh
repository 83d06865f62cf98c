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
# Its buttons in Wine's Marlett, in this session's prefix alone.
cp "$(wine_marlett)" "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ||
    fail "could not give Wine its Marlett"
editor_start
# Its end, by wineserver -k at the session's end, is expected: no job report for it.
disown "$editor_pid"
window=$(editor_window)
say "window $window: $(xwininfo -id "$window" | sed -n 's/^xwininfo: Window id: [^ ]* //p')"

# The road of an edit, so that the picture shows the pickers in their colours.
editor_road "$window" 100
mkdir -p "$(dirname "$shot")"
editor_picture "$window" -define png:compression-level=9 "png:$shot"
say "screenshot: $shot ($(du -k "$shot" | cut -f1) KiB)"

editor_hand_over
