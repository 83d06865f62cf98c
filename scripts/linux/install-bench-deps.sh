#!/usr/bin/env bash
# What `make bench` needs besides the build's own packages: Xvfb, the X server on which the
# benchmark measures the window's rows once more, and openbox, the window manager it puts there
# to map the editor's windows as a desktop's does (both started and ended by bench_editor
# itself); taskset (util-linux) pins the run to the cores BENCH_CORES names.
set -euo pipefail

exec bash "$(dirname "$0")/../install-packages.sh" xvfb openbox util-linux
