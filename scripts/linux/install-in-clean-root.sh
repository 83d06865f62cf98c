#!/usr/bin/env bash
# Installs the Debian package PACKAGE with apt in a copy of a clean Debian 12 root
# (scripts/linux/clean-root.sh), which fetches what it depends on from the machine's own mirror.
# There the installed oskel_check checks a folder of the sample data, and the installed editor
# starts on the same folder until its window is shown (offscreen). Needs root (chroot, mount);
# the copy and the logs are kept in root's ~/.cache/oskel-editor/, outside the repository.
set -euo pipefail
# shellcheck source=scripts/windows/common.sh
source "$(dirname "$0")/../windows/common.sh"

package=$(realpath "$1")
top=$(cd "$(dirname "$0")/../.." && pwd)
[[ $(id -u) -eq 0 ]] || fail "the install in a clean root needs root (chroot, mount)"
logs=$cache_root/logs/clean-install
mkdir -p "$logs"

clean=$(bash "$top/scripts/linux/clean-root.sh")
# One install at a time on the machine: the copy, the logs and the kept downloads are shared.
root=$cache_root/work/clean-install-root
hold_lock "$root.lock"
archives=$cache_root/debian-bookworm-apt-archives

# A copy of the clean root for this run alone, with proc and dev mounted; both are undone on
# every way out before the copy is removed (--one-file-system: never into a mount left behind).
unmount_all() {
    local point
    for point in "$root/dev" "$root/proc"; do
        if mountpoint -q "$point"; then umount "$point" || umount -l "$point"; fi
    done
}
editor=
remove_root() {
    [[ -z "$editor" ]] || kill -KILL "$editor" 2>/dev/null || true
    unmount_all
    if mountpoint -q "$root/dev" || mountpoint -q "$root/proc"; then
        say "error: $root still has a mount; left in place"
        return
    fi
    rm -rf --one-file-system "$root"
}
trap remove_root EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
remove_root
say "copying the clean root $clean"
cp -a --reflink=auto "$clean" "$root"
rm -f "$root/.complete"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# What earlier runs downloaded is offered to apt again, so a warm run fetches only what changed.
mkdir -p "$archives"
find "$archives" -name '*.deb' -exec cp -t "$root/var/cache/apt/archives/" {} +
cp "$package" "$root/tmp/"

# in_root SECONDS COMMAND...: the command in the root, with a clean environment, bounded in time.
in_root() {
    local seconds=$1
    shift
    timeout "$seconds" chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
apt=(apt-get -o DPkg::Lock::Timeout=60 -o Acquire::Retries=3 -o APT::Keep-Downloaded-Packages=true)
say "apt-get install the package and what it depends on in the clean root"
apt_log=$logs/apt.log
if ! { in_root 300 "${apt[@]}" update -qq &&
       in_root 900 "${apt[@]}" install -y -q "/tmp/$(basename "$package")"; } \
        >"$apt_log" 2>&1; then
    tail -n 30 "$apt_log" >&2
    fail "the package did not install in the clean root (whole log: $apt_log)"
fi
find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -n -t "$archives/" {} +

for path in /usr/bin/oskel_editor /usr/bin/oskel_check \
    /usr/share/applications/oskel-editor.desktop \
    /usr/share/icons/hicolor/scalable/apps/oskel-editor.svg \
    /usr/share/doc/oskel-editor/copyright; do
    [[ -e "$root$path" ]] || fail "the package installed no $path"
done

# A folder with a Japanese name and the sample data, as a server's copy of the database would be.
folder="/srv/データ フォルダ"
mkdir -p "$root$folder"
cp "$top"/sample/* "$root$folder/"

# The sample data is clean: anything but "no error" is the installed check failing.
check_log=$logs/oskel_check.log
if ! in_root 60 /usr/bin/oskel_check --english "$folder" >"$check_log" 2>&1; then
    cat "$check_log" >&2
    fail "the installed oskel_check did not pass the sample data in $folder"
fi
say "oskel_check $folder: $(tail -n 1 "$check_log")"

# The installed program, started as a user starts it on a database folder of their own.
trace=$logs/editor.trace
runtime=/tmp/runtime-root
install -d -m 700 "$root$runtime"
timeout -s KILL 120 chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 \
    XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen OSKEL_EDITOR_TRACE=1 \
    /usr/bin/oskel_editor "$folder" >"$trace" 2>&1 &
editor=$!
shown=false
for _ in $(seq 600); do
    if grep -qx shown "$trace"; then
        shown=true
        break
    fi
    # The start-up error dialog waits for an answer nobody gives: that start has failed.
    grep -q '^dialog' "$trace" && break
    kill -0 "$editor" 2>/dev/null || break
    sleep 0.1
done
kill "$editor" 2>/dev/null || true
wait "$editor" 2>/dev/null || true
if ! $shown; then
    cat "$trace" >&2
    fail "the installed editor did not show its window on $folder"
fi
say "the installed editor showed its window on $folder"
