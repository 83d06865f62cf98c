#!/usr/bin/env bash
# Starts the editor from its build folder on the made-up data of sample/. A sample file is
# copied beside the program only where that file is missing, so a saved database is never
# overwritten.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$build/src/app/oskel_editor"
folder=$(dirname "$bin")

for f in "$top"/sample/*; do
    name=$(basename "$f")
    [[ -e "$folder/$name" ]] || cp "$f" "$folder/$name"
done

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    # A virtual display would keep the editor waiting for good at a window nobody sees.
    echo "No display: the editor needs a desktop session to show its window." >&2
    echo "Start make run on the machine's desktop, or from a desktop over ssh -X;" >&2
    echo "to check the build without a display, make test (or: cd $build && ctest)." >&2
    exit 1
fi
exec "$bin"
