#!/usr/bin/env bash
# Prints the path of a clean Debian 12 root (debootstrap's minbase, nothing else), made once into
# ~/.cache/oskel-editor/ from the machine's own Debian mirror and taken from there afterwards.
# Its apt entries are the machine's own Debian entries, so that a package built here finds the
# same versions of what it depends on. Needs root (debootstrap, chroot).
set -euo pipefail
# shellcheck source=scripts/windows/common.sh
source "$(dirname "$0")/../windows/common.sh"

suite=bookworm
name=debian-$suite-minbase-$(dpkg --print-architecture)
cached_or_locked "$name"

[[ $(id -u) -eq 0 ]] || fail "debootstrap and chroot need root"
command -v debootstrap >/dev/null || fail "no debootstrap (scripts/linux/install-deps.sh)"

# The address of the machine's Debian entry for the suite, from sources.list (one-line form) or
# debian.sources (deb822 form); it is only read here, never written into the project.
debian_mirror() {
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        awk -v suite="$suite" 'BEGIN { RS = "" }
             /(^|\n)Types:([^\n]*[ \t])?deb([ \t\n]|$)/ && !/(^|\n)Enabled: *no/ {
                 n = split($0, lines, "\n"); uri = ""; found = 0
                 for (i = 1; i <= n; i++) {
                     if (lines[i] ~ /^URIs:/) { split(lines[i], f, /[ \t]+/); uri = f[2] }
                     if (lines[i] ~ /^Suites:/ && (" " lines[i] " ") ~ (" " suite " ")) found = 1
                 }
                 if (found && uri != "") { print uri; exit }
             }' /etc/apt/sources.list.d/debian.sources
    fi
    if [[ -f /etc/apt/sources.list ]]; then
        awk -v suite="$suite" '$1 == "deb" {
                 i = 2
                 if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                 if ($(i + 1) == suite) { print $i; exit }
             }' /etc/apt/sources.list
    fi
}
mirror=$(debian_mirror | sed -n 1p)
[[ -n "$mirror" ]] ||
    fail "no Debian $suite entry in /etc/apt/sources.list or sources.list.d/debian.sources"

root=$cache_root/$name
partial=$root.partial
log=$cache_root/logs/$name.log
mkdir -p "$(dirname "$log")"
rm -rf --one-file-system "$root" "$partial"
say "debootstrap $suite (minbase) into $root, once (log: $log)"
if ! timeout 1800 debootstrap --variant=minbase "$suite" "$partial" "$mirror" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    fail "debootstrap failed (whole log: $log)"
fi
# The machine's own Debian entries in place of debootstrap's single one (security updates too).
rm -f "$partial/etc/apt/sources.list"
if [[ -f /etc/apt/sources.list ]]; then
    grep -E '^\s*deb\s' /etc/apt/sources.list >"$partial/etc/apt/sources.list" || true
fi
if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    cp /etc/apt/sources.list.d/debian.sources "$partial/etc/apt/sources.list.d/"
fi
rm -rf "$partial"/var/cache/apt/archives/*.deb "$partial"/var/lib/apt/lists/*
touch "$partial/.complete"
mv "$partial" "$root"
echo "$root"
