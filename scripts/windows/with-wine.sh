#!/usr/bin/env bash
# with-wine.sh COMMAND [ARG...]: runs COMMAND on a private X display with a Wine prefix of its
# own (see wine-session.sh), with WINE set to the wine64 loader, and ends every Wine process and
# the display afterwards. Exits with COMMAND's status. For tests, configure the cross build with
# -DCMAKE_CROSSCOMPILING_EMULATOR=scripts/windows/wine-test.sh and run `with-wine.sh ctest ...`.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
source "$here/wine-session.sh"
[[ $# -gt 0 ]] || fail "usage: with-wine.sh COMMAND [ARG...]"
wine_session_start
# In the background, so that a signal to this script is handled at once rather than after the
# command has ended; it is passed on, then the session is ended as usual.
"$@" &
command_pid=$!
trap 'kill -TERM "$command_pid" 2>/dev/null; wait "$command_pid"; exit 130' INT TERM HUP
wait "$command_pid"
