#!/usr/bin/env bash
# wine-test.sh PROGRAM [ARG...]: runs a cross-built test program in the Wine session this runs in
# (scripts/windows/with-wine.sh), and passes its output and exit status on once it has ended. It
# is the cross build's CMAKE_CROSSCOMPILING_EMULATOR, which ctest puts before every test.
#
# Wine starts its desktop process (explorer.exe) from whichever program first needs one and
# hands it that program's standard output and error; the desktop stays until a second after its
# last program has left. Given ctest's pipe, it would make ctest wait that long for the test that
# happened to start it, many tests later. A file of the session's in between keeps the pipe to
# the test itself.
set -uo pipefail
: "${WINE:?wine-test.sh runs inside a Wine session: see scripts/windows/with-wine.sh}"
: "${WINEPREFIX:?wine-test.sh runs inside a Wine session: see scripts/windows/with-wine.sh}"
[[ $# -gt 0 ]] || { echo "usage: wine-test.sh PROGRAM [ARG...]" >&2; exit 2; }

# A test that sets OSKEL_WINE_LOCALE (ja_JP.UTF-8) runs on a system of that language: Wine takes
# the code pages, the locale and the names the fonts go by from the Unix locale of the process,
# compiled into the session's OSKEL_WINE_LOCPATH (test-windows.sh).
locale=()
if [[ -n "${OSKEL_WINE_LOCALE:-}" ]]; then
    [[ -d "${OSKEL_WINE_LOCPATH:-}/$OSKEL_WINE_LOCALE" ]] ||
        { echo "wine-test.sh: no locale $OSKEL_WINE_LOCALE in OSKEL_WINE_LOCPATH" >&2; exit 2; }
    locale=(env "LOCPATH=$OSKEL_WINE_LOCPATH" "LC_ALL=$OSKEL_WINE_LOCALE")
fi

# Debian's wine64 comes without Wine's preloader, so nothing holds the page at 0x7ffe0000 that
# every Wine process maps its shared user data at; its loader lies at 0x7d000000, and the kernel
# puts the C library's heap anywhere in the gigabyte above it. Where the heap of a starting
# process (the larger one in the Japanese locale) happens to cover that page, the process dies
# before its first line ("failed to map the shared user data: c0000018"): a program started by
# a test fails to start ("内部エラーです"), or a console it needs is never made. Without address
# randomisation the heap follows the loader, far below that page; the programs the test starts
# inherit that.
no_random=()
command -v setarch >/dev/null && no_random=(setarch "$(uname -m)" -R)

# In the session's folder, so that it goes with the session whatever ends this script.
output=$(mktemp "$(dirname "$WINEPREFIX")/test-output.XXXXXX") || exit 2
"${locale[@]}" "${no_random[@]}" "$WINE" "$@" </dev/null >"$output" 2>&1 &
program=$!
trap 'kill -TERM "$program" 2>/dev/null' INT TERM HUP
wait "$program"
status=$?
# A signal ends the wait early: then for the program itself.
while kill -0 "$program" 2>/dev/null; do
    wait "$program"
    status=$?
done
cat "$output"
rm -f "$output"
exit "$status"
