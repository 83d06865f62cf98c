#!/usr/bin/env bash
# Installs, where missing, the Debian 12 packages the Windows cross build needs: the MinGW-w64
# compiler of the posix thread model (Qt needs std::thread), the host's Qt tools (moc, rcc, uic
# serve the cross build), dpkg-dev for `apt-get source`, patch for QScintilla's long-line patch,
# and Wine on Xvfb to run the result.
# With --screenshot also what the smoke run needs to find a window and take a picture of it;
# with --window-tests what the Wine stage of `make test` needs to find the editor's window, take
# its picture and run a test in a Japanese locale (localedef).
# scripts/install-packages.sh installs what is missing (as root, or through sudo).
set -euo pipefail

packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools
    cmake ninja-build dpkg-dev patch
    qt6-base-dev qt6-base-dev-tools
    qt6-translations-l10n libqscintilla2-qt6-l10n
    fonts-ipafont-gothic
    wine64 xvfb xauth
)
for option in "$@"; do
    case "$option" in
    --screenshot) packages+=(x11-utils imagemagick) ;;
    --window-tests) packages+=(xdotool imagemagick locales) ;;
    *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
    esac
done

exec bash "$(dirname "$0")/../install-packages.sh" "${packages[@]}"
