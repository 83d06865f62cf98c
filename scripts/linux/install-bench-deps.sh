#!/usr/bin/env bash
# What `make bench` needs besides the build's own packages, for the window rows it measures on a
# private X server: Xvfb and xauth for the server and its cookie, openbox as the window manager
# that maps the editor's window as a desktop's does, x11-utils (xprop) to see that the manager
# has taken the screen, and util-linux's taskset to pin the whole run to chosen cores.
set -euo pipefail

exec bash "$(dirname "$0")/../install-packages.sh" xvfb xauth openbox x11-utils util-linux
