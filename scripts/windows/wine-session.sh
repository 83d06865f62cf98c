# shellcheck shell=bash
# A private X display and Wine prefix for running Windows programs (sourced, not run):
# wine_session_start sets DISPLAY, XAUTHORITY, WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES and WINE
# (the wine64 loader) for what follows; wine_session_stop, which the EXIT trap also calls, ends
# every Wine process of that prefix and the display, and removes both. Nothing outlives it.
#
# The prefix is made once by `wineboot -i` (some ten seconds) and kept in the cache; each session
# works in a copy of its own, so two sessions never share a wineserver and `wineserver -k` ends
# only this session's processes.

: "${cache_root:?wine-session.sh needs common.sh sourced first}"

WINE=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver
wine_session_dir=
wine_xvfb_pid=

# wine_screen, when set before, is the display's size (WIDTHxHEIGHT); 1280x800 by default.
wine_session_start() {
    [[ -x "$WINE" ]] || fail "no $WINE: run scripts/windows/install-deps.sh"
    command -v Xvfb >/dev/null || fail "no Xvfb: run scripts/windows/install-deps.sh"
    wine_session_dir=$(mktemp -d "${TMPDIR:-/tmp}/oskel-wine.XXXXXX")
    trap wine_session_stop EXIT
    trap 'exit 130' INT TERM HUP
    wine_start_xvfb
    export WINEDEBUG=-all
    # No Mono or Gecko installer dialogs, and no menu entries or file associations written
    # into the user's desktop.
    export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
    export WINE
    local cached
    cached=$(wine_cached_prefix)
    cp -a "$cached" "$wine_session_dir/prefix"
    rm -f "$wine_session_dir/prefix/.complete"
    export WINEPREFIX=$wine_session_dir/prefix
    wine_start_server
}

# The wineserver stays for the whole session, and Wine's own services (services.exe, explorer.exe
# and the rest) start now, from a command whose output goes to the session's log. The program
# that starts them hands them its standard output and error, which they keep while they run:
# had a test program started them, ctest would wait for that test until the session's end, and a
# server that left between two programs would start them again from the next one.
wine_start_server() {
    local log=$wine_session_dir/wine.log
    "$wine_server" -p >>"$log" 2>&1 || fail "wineserver did not start: $(tail -n 5 "$log")"
    # With no window manager on the display, Wine waits two seconds at every window it hides
    # for one to say the window is withdrawn; windows it manages itself go at once.
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$log" 2>&1 ||
        fail "Wine did not start: $(tail -n 5 "$log")"
}

wine_session_stop() {
    local status=$?
    trap - EXIT INT TERM HUP
    if [[ -n "${WINEPREFIX:-}" && -d "$WINEPREFIX" ]]; then
        "$wine_server" -k 2>/dev/null || true
        # Bounded: -w returns once that wineserver has gone.
        timeout 30 "$wine_server" -w 2>/dev/null || true
    fi
    if [[ -n "$wine_xvfb_pid" ]]; then
        kill "$wine_xvfb_pid" 2>/dev/null || true
        wait "$wine_xvfb_pid" 2>/dev/null || true
        wine_xvfb_pid=
    fi
    [[ -n "$wine_session_dir" ]] && rm -rf "$wine_session_dir"
    wine_session_dir=
    return "$status"
}

# Xvfb picks a free display itself (-displayfd), so two sessions cannot race for a number. It
# takes every cookie of the file given to -auth, whatever display the entry names, so the
# cookie is written first and the entry the clients look up once the number is known.
wine_start_xvfb() {
    local cookie ready=$wine_session_dir/display
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    export XAUTHORITY=$wine_session_dir/Xauthority
    : >"$XAUTHORITY"
    xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
    : >"$ready"
    Xvfb -displayfd 9 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 "${wine_screen:-1280x800}x24" \
        9>"$ready" >"$wine_session_dir/xvfb.log" 2>&1 &
    wine_xvfb_pid=$!
    local i
    for ((i = 0; i < 100; i++)); do
        [[ -s "$ready" ]] && break
        kill -0 "$wine_xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [[ -s "$ready" ]] || fail "Xvfb did not start: $(tail -n 5 "$wine_session_dir/xvfb.log")"
    local number
    number=$(tr -dc 0-9 <"$ready")
    xauth -q -f "$XAUTHORITY" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
    export DISPLAY=:$number
}

# The prefix made by `wineboot -i` for this Wine version, made on first use.
wine_cached_prefix() {
    local version
    version=$(dpkg-query -W -f='${Version}' wine64 | tr -c 'A-Za-z0-9.+' -)
    local cached=$cache_root/wine-prefix-$version
    if [[ ! -f "$cached/.complete" ]]; then
        (
            hold_lock "$cached.lock"
            [[ -f "$cached/.complete" ]] && exit 0
            rm -rf "$cached" "$cached.partial"
            say "making the Wine prefix (wineboot -i, once): $cached"
            export WINEPREFIX=$cached.partial
            timeout 300 "$WINE" wineboot -i >"$wine_session_dir/wineboot.log" 2>&1 ||
                fail "wineboot -i failed: $(tail -n 5 "$wine_session_dir/wineboot.log")"
            timeout 60 "$wine_server" -w || "$wine_server" -k || true
            mv "$cached.partial" "$cached"
            touch "$cached/.complete"
        ) >&2 || exit 1
    fi
    echo "$cached"
}
