#!/usr/bin/env bash
# A Debian root of a given release, made once with mmdebstrap from Debian's packages and kept in the
# machine's cache folder, so that a second run finds it and does not make it again.
#   tools/debian-root.sh make NAME RELEASE       makes it when it is not there; prints its folder
#   tools/debian-root.sh enter FOLDER command [arguments...]
#                                                runs the command inside a root, as root
# NAME tells roots of one release apart ("build" holds the build packages, "clean" only what a
# package pulls in). The roots live in $QUILLMERE_ROOTS (default /var/cache/quillmere/roots).
# `enter` mounts /proc, /sys and /dev in a mount namespace of its own, so the mounts end with the
# command whatever way it ends, and it keeps the process id: the command runs as the caller's
# child. The host's X displays are reachable inside (abstract sockets).
# Extra bind mounts: QUILLMERE_ROOT_BINDS="host-folder:folder-inside ..." (made when missing).
set -euo pipefail

usage="usage: debian-root.sh make NAME RELEASE | enter FOLDER command [arguments...]"
verb=${1:?$usage}
shift

make_root() {
    local name=${1:?$usage} release=${2:?$usage}
    case "$name$release" in
    *[!a-z0-9-]*) echo "debian-root: NAME and RELEASE are lower-case words: $name $release" >&2; exit 2 ;;
    esac
    local roots=${QUILLMERE_ROOTS:-/var/cache/quillmere/roots}
    root=$roots/$release-$name
    # The mark is written last: a root without it was left half made and is made again.
    local mark=$root/.quillmere-root-complete
    [ -e "$mark" ] && return
    [ "$(id -u)" -eq 0 ] || { echo "debian-root: making a root needs root" >&2; exit 2; }
    command -v mmdebstrap >/dev/null || { echo "debian-root: mmdebstrap is missing (tools/install-deps.sh installs it)" >&2; exit 2; }
    rm -rf "$root"
    mkdir -p "$roots"
    echo "debian-root: making $root (Debian $release)" >&2
    # The apt variant: essential packages and apt, nothing a program might pull in by chance.
    mmdebstrap --quiet --variant=apt --include=ca-certificates "$release" "$root" \
        "deb http://deb.debian.org/debian $release main" \
        "deb http://deb.debian.org/debian-security $release-security main" >&2
    touch "$mark"
}

case "$verb" in
make)
    make_root "$@"
    echo "$root"
    ;;
enter)
    root=${1:?$usage}
    shift
    [ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }
    [ -x "$root/usr/bin/env" ] || { echo "debian-root: no root at $root" >&2; exit 2; }
    [ "$(id -u)" -eq 0 ] || { echo "debian-root: entering a root needs root" >&2; exit 2; }
    # Inside a private mount namespace: the mounts below vanish with it.
    exec unshare --mount --propagation private -- bash -s "$root" "$@" <<'INNER'
set -euo pipefail
root=$1
shift
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mkdir -p "$root/dev/shm"
# Name look-ups of the mirror work as on the host.
cp /etc/resolv.conf "$root/etc/resolv.conf"
for bind in ${QUILLMERE_ROOT_BINDS:-}; do
    mkdir -p "${bind%%:*}" "$root/${bind#*:}"
    mount --bind "${bind%%:*}" "$root/${bind#*:}"
done
exec chroot "$root" /usr/bin/env -u LD_LIBRARY_PATH "$@"
INNER
    ;;
*) echo "debian-root: unknown verb $verb" >&2; exit 2 ;;
esac
