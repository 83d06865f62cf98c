#!/usr/bin/env bash
# The Debian package as a user gets it: built from the normal build BUILD (scripts/linux/deb.sh),
# checked by lintian, then installed with apt in a copy of a clean Debian 12 root
# (scripts/linux/clean-root.sh), which fetches what it depends on from the machine's own mirror.
# There the installed oskel_check checks a folder of the sample data, and the installed editor
# starts on the same folder until its window is shown (offscreen). That last part needs root
# (chroot, mount): as a normal user it runs through sudo.
set -euo pipefail
# shellcheck source=scripts/windows/common.sh
source "$(dirname "$0")/../windows/common.sh"

build=${1:-build}
top=$(cd "$(dirname "$0")/../.." && pwd)

package=$(bash "$top/scripts/linux/deb.sh" "$build")
dbgsym=$(dirname "$package")/oskel-editor-dbgsym_${package##*/oskel-editor_}

# lintian: any error fails; the warnings it gives are shown. The overrides the package carries
# say why each is accepted.
say "lintian $(basename "$package") $(basename "$dbgsym")"
lintian_log=$(dirname "$package")/lintian.log
lintian --fail-on error --display-info "$package" "$dbgsym" >"$lintian_log" 2>&1 || {
    cat "$lintian_log" >&2
    fail "lintian found errors"
}
cat "$lintian_log" >&2

# The stripped programs hold no debug sections; their symbols are in the dbgsym package.
unpacked=$(dirname "$package")/unpacked
rm -rf "$unpacked"
dpkg-deb -x "$package" "$unpacked"
for program in oskel_editor oskel_check; do
    sections=$(readelf -S -W "$unpacked/usr/bin/$program") || fail "readelf cannot read $program"
    ! grep -q '\.debug_' <<<"$sections" || fail "$program in the package still has debug sections"
done
rm -rf "$unpacked"

as_root bash "$top/scripts/linux/install-in-clean-root.sh" "$(realpath "$package")"
