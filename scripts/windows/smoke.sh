#!/usr/bin/env bash
# smoke.sh [BUILD_DIR]: proves the Windows toolchain end to end. Builds the cached Qt and
# QScintilla where missing, cross-builds the small program in smoke/ (Widgets, Network and a
# QScintilla editor with Japanese text), ships it with its DLLs, checks its imports, and runs it
# under Wine on a private display: it must paint its window and get a message through a
# QLocalServer. A screenshot of the window is left in BUILD_DIR/smoke.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
source "$here/wine-session.sh"
build=$(realpath -m "${1:-$windows_top/build-windows-smoke}")

bash "$here/install-deps.sh" --screenshot
qt=$(bash "$here/build-qt.sh")
qsci=$(bash "$here/build-qscintilla.sh" "$qt")

say "cross-building the smoke program in $build"
cmake -S "$here/smoke" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DOSKEL_WINDOWS_PREFIX_PATH="$qt;$qsci" >/dev/null
cmake --build "$build" --parallel "$(jobs_count)" >/dev/null
package=$build/package
rm -rf "$package"
mkdir -p "$package"
cp "$build/oskel_smoke.exe" "$package/"
bash "$here/copy-runtime.sh" "$qt" "$package" Core Gui Widgets Network
bash "$here/check-imports.sh" "$package" >"$build/imports.txt" ||
    { cat "$build/imports.txt"; fail "the package misses DLLs"; }
tail -n 1 "$build/imports.txt" >&2

wine_session_start
status=$wine_session_dir/status
"$WINE" "$package/oskel_smoke.exe" "Z:$status" >"$wine_session_dir/smoke.log" 2>&1 &
smoke_pid=$!

# Every wait is bounded: the first start of a prefix copy takes a few seconds.
window=
for ((i = 0; i < 600; i++)); do
    if [[ -z "$window" ]]; then
        window=$(xwininfo -root -tree | awk '/"oskel-smoke / { print $1; exit }')
    fi
    if [[ -n "$window" ]] && grep -qx painted "$status" 2>/dev/null &&
        grep -qx local-server "$status" 2>/dev/null; then
        break
    fi
    kill -0 "$smoke_pid" 2>/dev/null || break
    sleep 0.1
done
[[ -f "$status" ]] && sed 's/^/  program: /' "$status" >&2
[[ -n "$window" ]] || fail "no window titled oskel-smoke appeared under Wine"
grep -qx painted "$status" || fail "the window was never painted"
grep -qx local-server "$status" || fail "the QLocalServer got no message"
import -window "$window" "$build/smoke.png"
say "the smoke program ran under Wine; its window: $build/smoke.png"
