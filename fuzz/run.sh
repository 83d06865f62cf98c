#!/usr/bin/env bash
# Runs one fuzz target for a bounded time from its seed corpus:
#   run.sh TARGET SEED_FOLDER SECONDS RUN_FOLDER
# What the run adds to the corpus goes to a temporary folder and is thrown away, so the repo
# only ever holds the seeds. The log, and an input that made the target fail, stay in
# RUN_FOLDER; such an input belongs in the unit tests' fixtures once the fault is mended.
set -euo pipefail

target=$1 seeds=$2 seconds=$3 runs=$4
name=$(basename "$target")
mkdir -p "$runs"
grown=$(mktemp -d)
trap 'rm -rf "$grown"' EXIT

log="$runs/$name.log"
status=0
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$runs/$name-" "$grown" "$seeds" >"$log" 2>&1 ||
    status=$?

grep -E '^Done [0-9]+ runs' "$log" | sed "s/^/$name: /" || true
if [[ $status -ne 0 ]]; then
    echo "$name failed (exit $status); the last of its log, $log:"
    tail -n 60 "$log"
fi
exit "$status"
