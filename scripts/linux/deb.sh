#!/usr/bin/env bash
# Packs the programs of the normal build BUILD as a Debian package: BUILD/deb/oskel-editor_
# <version>_<arch>.deb, the programs stripped, and their debug symbols apart in
# oskel-editor-dbgsym_<version>_<arch>.deb (found by build id, as Debian's own -dbgsym packages
# are). Prints the main package's path. The dependencies are the ones dpkg-shlibdeps names for the
# libraries the programs link, and the font the window's layout is measured with.
set -euo pipefail

build=${1:-build}
top=$(cd "$(dirname "$0")/../.." && pwd)
packaging=$top/packaging/linux
say() { echo "[$(basename "$0")] $*" >&2; }
fail() {
    say "error: $*"
    exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n "$version" ]] || fail "no project version in $build/CMakeCache.txt: build first"
# The changelog names the version it describes; a new version needs its entry there.
changelog_version=$(sed -n '1s/^oskel-editor (\([^)]*\)).*/\1/p' "$packaging/changelog")
[[ "$changelog_version" == "$version" ]] ||
    fail "packaging/linux/changelog begins with $changelog_version, the build is $version:" \
        "add its entry"
arch=$(dpkg --print-architecture)

out=$build/deb
stage=$out/stage
debug=$out/stage-dbgsym
rm -rf "$out"
mkdir -p "$out"
umask 022
DESTDIR=$(cd "$out" && pwd)/stage cmake --install "$build" --prefix /usr >/dev/null

# Debian's layout: compressed manual pages and changelog, the copyright file beside it.
doc=$stage/usr/share/doc/oskel-editor
install -d "$doc"
install -m 644 "$packaging/copyright" "$doc/copyright"
gzip -9n -c "$packaging/changelog" >"$doc/changelog.gz"
gzip -9n "$stage"/usr/share/man/man1/*.1

# The debug symbols go to the dbgsym package under their build id; the programs keep a link.
build_ids=()
for program in "$stage"/usr/bin/*; do
    id=$(readelf -n "$program" | sed -n 's/^ *Build ID: *//p')
    [[ ${#id} -gt 2 ]] || fail "$program has no build id"
    build_ids+=("$id")
    symbols=$debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    install -d "$(dirname "$symbols")"
    objcopy --only-keep-debug --compress-debug-sections "$program" "$symbols"
    chmod 644 "$symbols"
    strip --remove-section=.comment --remove-section=.note "$program"
    objcopy --add-gnu-debuglink="$symbols" "$program"
done
install -d "$debug/usr/share/doc"
ln -s oskel-editor "$debug/usr/share/doc/oskel-editor-dbgsym"

# dpkg-shlibdeps reads the package's names from a debian/control; a bare one in a folder of its
# own is enough.
shlib=$out/shlibdeps
install -d "$shlib/debian"
printf 'Source: oskel-editor\n\nPackage: oskel-editor\nArchitecture: any\n' \
    >"$shlib/debian/control"
programs=()
for program in "$stage"/usr/bin/*; do programs+=(-e"$(realpath "$program")"); done
depends=$(cd "$shlib" && dpkg-shlibdeps -O "${programs[@]}" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
[[ -n "$depends" ]] || fail "dpkg-shlibdeps named no dependencies"

installed_size() { du -s -k --apparent-size --exclude=DEBIAN "$1" | cut -f1; }
md5sums() { (cd "$1" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | sort -z |
    xargs -0 md5sum >DEBIAN/md5sums); }

install -d "$stage/DEBIAN"
{
    sed -n '/^Description:/q;p' "$packaging/control"
    echo "Version: $version"
    echo "Architecture: $arch"
    echo "Installed-Size: $(installed_size "$stage")"
    echo "Depends: $depends, fonts-ipafont-gothic"
    echo "Recommends: qt6-translations-l10n"
    sed -n '/^Description:/,$p' "$packaging/control"
} >"$stage/DEBIAN/control"
md5sums "$stage"

install -d "$debug/DEBIAN"
{
    echo "Package: oskel-editor-dbgsym"
    echo "Source: oskel-editor"
    echo "Version: $version"
    echo "Auto-Built-Package: debug-symbols"
    echo "Architecture: $arch"
    sed -n 's/^Maintainer:/&/p' "$packaging/control"
    echo "Installed-Size: $(installed_size "$debug")"
    echo "Depends: oskel-editor (= $version)"
    echo "Section: debug"
    echo "Priority: optional"
    echo "Description: debug symbols for oskel-editor"
    echo "Build-Ids: ${build_ids[*]}"
} >"$debug/DEBIAN/control"
md5sums "$debug"

package=$out/oskel-editor_${version}_$arch.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$package" >/dev/null
dpkg-deb --root-owner-group -Zxz --build "$debug" "$out/oskel-editor-dbgsym_${version}_$arch.deb" \
    >/dev/null
say "$(du -h "$package" | cut -f1) $package (Depends: $depends, fonts-ipafont-gothic)"
echo "$package"
