#!/usr/bin/env bash
# Builds the benchmark, writes a made-up 7.4 MB database with full item files, and runs the
# editor's start-up and operations on it under /usr/bin/time -v (whole-process time and peak
# memory). Usage: bench/run.sh [MEGABYTES]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build}
data=${BENCH_DATA:-$(mktemp -d)}

[[ -x /usr/bin/time ]] || { echo "bench/run.sh needs /usr/bin/time (Debian package: time)" >&2; exit 1; }
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_editor -j "$(nproc)" >/dev/null
"$build/bench/bench_editor" generate "$data" "${1:-7.4}"
ls -l "$data/special_db.txt"
export QT_QPA_PLATFORM=offscreen
/usr/bin/time -v "$build/bench/bench_editor" run "$data" 2>"$data/time.txt"
grep -E 'Elapsed|Maximum resident' "$data/time.txt"
