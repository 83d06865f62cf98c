#!/usr/bin/env bash
# bench.sh [BUILD_DIR]: `make bench`. The scale benchmark, whose window rows run offscreen and
# again on a private X server (Xvfb) with a window manager (openbox) on it, as on a desktop. The
# server and the manager are started here and ended when the benchmark ends, however it ends.
# BENCH_CORES (a taskset list, "4-5" or "6,7"), when set, pins the benchmark, its children, the
# server and the manager to those cores; BENCH_ARGS are passed on to bench_editor.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath -m "${1:-$here/../../build}")
bench=$build/bench/bench_editor
fail() { echo "bench.sh: $*" >&2; exit 1; }

[[ -x "$bench" ]] || fail "no $bench: run make build first"
bash "$here/install-bench-deps.sh"

pin=()
[[ -n "${BENCH_CORES:-}" ]] && pin=(taskset -c "$BENCH_CORES")

session=$(mktemp -d "${TMPDIR:-/tmp}/oskel-bench.XXXXXX")
xvfb_pid=
wm_pid=
stop() {
    local status=$?
    trap - EXIT INT TERM HUP
    for pid in $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$session"
    return "$status"
}
trap stop EXIT
trap 'exit 130' INT TERM HUP

# Xvfb picks a free display itself (-displayfd), so that two runs cannot race for a number; the
# cookie is written first (Xvfb takes every cookie of the file) and the entry that clients look
# up once the number is known. Nothing listens on TCP.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
export XAUTHORITY=$session/Xauthority
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
: >"$session/display"
"${pin[@]}" Xvfb -displayfd 9 -auth "$XAUTHORITY" -nolisten tcp -noreset \
    -screen 0 1920x1080x24 9>"$session/display" >"$session/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((i = 0; i < 100; i++)); do
    [[ -s "$session/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[[ -s "$session/display" ]] || fail "Xvfb did not start: $(tail -n 5 "$session/xvfb.log")"
display=:$(tr -dc 0-9 <"$session/display")
xauth -q -f "$XAUTHORITY" add "$display" MIT-MAGIC-COOKIE-1 "$cookie"

# Openbox with its packaged configuration, nothing of the user's, and no session manager; it
# has taken the screen once it has named itself on the root window.
DISPLAY=$display XDG_CONFIG_HOME=$session XDG_CACHE_HOME=$session \
    "${pin[@]}" openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml \
    >"$session/openbox.log" 2>&1 &
wm_pid=$!
for ((i = 0; i < 100; i++)); do
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
done
DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    fail "openbox did not start: $(tail -n 5 "$session/openbox.log")"

echo "X server $display (Xvfb, openbox)${BENCH_CORES:+, pinned to cores $BENCH_CORES}" >&2
# shellcheck disable=SC2086 # BENCH_ARGS is a list of words
"${pin[@]}" "$bench" --csv "$build/bench/results.csv" --x-display "$display" ${BENCH_ARGS:-}
