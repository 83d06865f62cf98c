#!/usr/bin/env bash
# Installs the Debian 12 packages the editor needs to build, test and run, where missing; clang
# and its runtime libraries only build the fuzz targets of `make test`; AT-SPI, pyatspi and
# xdotool read the running editor as a screen reader does; acl (setfacl, getfacl), imagemagick
# (import) and xdotool serve the fault tests of the save and of start-up; strace holds a save,
# the journal or a starting copy at one of its system calls for the fault tests of the save, the
# journal and the hand-over. QScintilla is built from Debian's source (scripts/qscintilla-source.sh,
# with dpkg-dev for `apt-get source`), with the patches of cmake/qscintilla/ applied by patch;
# libqscintilla2-qt6-l10n names its version and brings its translations; zlib1g-dev gives the
# recovery journal its checksum; neovim is the real language client that oskel_check --lsp is
# tested with.
# scripts/install-packages.sh installs what is missing (as root, or through sudo).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config dpkg-dev patch zlib1g-dev
    qt6-base-dev qt6-base-dev-tools
    qt6-translations-l10n libqscintilla2-qt6-l10n
    fonts-ipafont-gothic
    xvfb xauth
    at-spi2-core python3-pyatspi xdotool dbus-daemon
    acl imagemagick strace
    clang libclang-rt-14-dev
    neovim
)

exec bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
