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
    echo "No display: the editor needs a desktop session to show its window." >&2
    echo "Without one, start it under a virtual display:  xvfb-run make run" >&2
    exit 1
fi
exec "$bin"
