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
