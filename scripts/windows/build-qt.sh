#!/usr/bin/env bash
# Builds qtbase for 64-bit Windows (MinGW-w64, posix threads) from Debian's source package of
# the host's Qt version, and installs it into the cache:
#
#   ${XDG_CACHE_HOME:-~/.cache}/oskel-editor/qt-<version>-mingw64-<hash>/
#
# where the hash covers the configure options, the Debian version and the toolchain. A folder
# counts only once its .complete marker is there (written after the install), so a run that was
# cut off is built again, never taken. Prints the install prefix on standard output; everything
# else goes to standard error. Builds with $JOBS parallel jobs, or as many as there are cores.
set -euo pipefail
source "$(dirname "$0")/common.sh"

read -r source_package source_version < <(source_of qt6-base-dev-tools) ||
    fail "qt6-base-dev-tools is not installed: run scripts/windows/install-deps.sh"
version=$(upstream_version "$source_version")

# Modules Core, Gui, Widgets, Network and Test are what the editor and its tests need. The
# Debian source leaves out the tablet header, hence no tablet events; OpenGL stays on (loaded
# at run time), as the Windows platform plugin of 6.4 does not compile without it.
options=(
    -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_openssl=OFF
    -DINPUT_openssl=no
    -DFEATURE_tabletevent=OFF
)
key=$({
    echo "$source_package $source_version"
    dpkg-query -W -f='${Package} ${Version}\n' qt6-base-dev-tools
    printf '%s\n' "${options[@]}"
    toolchain_identity
} | short_hash)
name=qt-$version-mingw64-$key
prefix=$cache_root/$name

cached_or_locked "$name"
start_build "$name" "$source_package" "$source_version"
jobs=$(jobs_count)
say "building Qt $version for Windows with $jobs jobs into $prefix (log: $log)"

start=$SECONDS
tar -xf "$orig" -C "$work"
sources=("$work"/qtbase-*)
[[ -f "${sources[0]}/CMakeLists.txt" ]] || fail "no qtbase source in $orig"
host_info=(/usr/lib/*/cmake/Qt6HostInfo)
[[ -d "${host_info[0]}" ]] || fail "the host's Qt6HostInfo is missing: is qt6-base-dev installed?"

logged "$log" cmake -S "${sources[0]}" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
    -DOSKEL_WINDOWS_PREFIX_PATH="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$(dirname "${host_info[0]}")" \
    "${options[@]}"
configured=$SECONDS
say "configured in $((configured - start)) s"
logged "$log" cmake --build "$work/build" --parallel "$jobs"
built=$SECONDS
say "built in $((built - configured)) s"
logged "$log" cmake --install "$work/build"
{
    echo "Qt $source_version for x86_64 Windows (MinGW-w64 posix), key $key"
    printf '%s\n' "${options[@]}"
    toolchain_identity | sed -n 1,3p
} >"$prefix/.complete.partial"
mv "$prefix/.complete.partial" "$prefix/.complete"
rm -rf "$work"
say "Qt ready in $((SECONDS - start)) s: $prefix"
echo "$prefix"
