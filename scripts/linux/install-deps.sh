#!/usr/bin/env bash
# What the Debian package's stage of `make test` needs besides the build's own packages:
# lintian checks the package, debootstrap makes the clean root it is installed in.
set -euo pipefail

exec bash "$(dirname "$0")/../install-packages.sh" debootstrap lintian
