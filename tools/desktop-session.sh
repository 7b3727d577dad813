#!/usr/bin/env bash
# Runs a program inside a private desktop session: its own X display (Xvfb), its own D-Bus session,
# and optionally one real input method set up for Hangul: IBus with its Hangul engine in Hangul
# mode, or fcitx5 whose default input method is hangul. Everything lives in a temporary home that
# is removed afterwards; nothing of the user's own session is touched.
#   tools/desktop-session.sh none|ibus|fcitx5 program [arguments...]
# The program runs with QT_QPA_PLATFORM=xcb (and QT_IM_MODULE set for the input method); its exit
# code is this script's.
set -euo pipefail

method=${1:?usage: desktop-session.sh none|ibus|fcitx5 program [arguments...]}
shift
case "$method" in
none | ibus | fcitx5) ;;
*) echo "desktop-session: unknown input method $method" >&2; exit 2 ;;
esac
for tool in Xvfb dbus-run-session xdotool; do
    command -v "$tool" >/dev/null || { echo "desktop-session: $tool is missing (tools/install-deps.sh installs it)" >&2; exit 2; }
done

home=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT

# A display number that no other X server holds: neither its files here nor its abstract socket,
# which a root of another release (tools/debian-root.sh) shares with the host, each side with a
# /tmp of its own.
display=
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] &&
        ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null; then display=$n; break; fi
done
[ -n "$display" ] || { echo "desktop-session: no free X display" >&2; exit 2; }
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >"$home/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
[ -e "/tmp/.X11-unix/X$display" ] || { cat "$home/xvfb.log" >&2; echo "desktop-session: Xvfb did not start" >&2; exit 2; }

mkdir -p "$home/.config" "$home/run"
chmod 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run XDG_CACHE_HOME=$home/.cache
export XDG_DATA_HOME=$home/.local/share DISPLAY=":$display"
# Settings of the input methods' own (GSettings) go to a file in the temporary home.
export GSETTINGS_BACKEND=keyfile
unset QT_IM_MODULE XMODIFIERS GTK_IM_MODULE

# The inner part runs inside the private D-Bus session.
exec 3>&1
dbus-run-session -- bash -s "$method" "$@" <<'INNER'
set -euo pipefail
method=$1
shift
log=$HOME/input-method.log
: >"$log"
if [ "$method" = ibus ]; then
    gsettings set org.freedesktop.ibus.engine.hangul initial-input-mode 'hangul'
    gsettings set org.freedesktop.ibus.general preload-engines "['hangul']"
    ibus-daemon --panel=disable --xim >"$log" 2>&1 &
    daemon=$!
    ready=
    for _ in $(seq 100); do
        if ibus engine hangul >/dev/null 2>&1; then ready=1; break; fi
        sleep 0.1
    done
    [ -n "$ready" ] || { cat "$log" >&2; echo "desktop-session: IBus did not start" >&2; exit 2; }
    export QT_IM_MODULE=ibus
elif [ "$method" = fcitx5 ]; then
    mkdir -p "$XDG_CONFIG_HOME/fcitx5/conf"
    cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=hangul

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=hangul
Layout=

[GroupOrder]
0=Default
PROFILE
    cat >"$XDG_CONFIG_HOME/fcitx5/config" <<'CONFIG'
[Behavior]
ActiveByDefault=True
ShareInputState=No
CONFIG
    fcitx5 --disable=classicui,clipboard,emoji,notificationitem,kimpanel,xim,waylandim,wayland >"$log" 2>&1 &
    daemon=$!
    ready=
    for _ in $(seq 100); do
        # Asked of the bus first: a call to the name before fcitx5 holds it would have the bus
        # start a second fcitx5, which fails and fills the log.
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q 'boolean true' &&
            dbus-send --session --print-reply --dest=org.fcitx.Fcitx5 /controller \
                org.fcitx.Fcitx.Controller1.CurrentInputMethod >/dev/null 2>&1; then ready=1; break; fi
        sleep 0.1
    done
    [ -n "$ready" ] || { cat "$log" >&2; echo "desktop-session: fcitx5 did not start" >&2; exit 2; }
    export QT_IM_MODULE=fcitx
else
    sleep infinity &
    daemon=$!
fi
status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
kill "$daemon" 2>/dev/null || true
wait "$daemon" 2>/dev/null || true
[ "$status" -eq 0 ] || { echo "desktop-session: the input method's log:" >&2; tail -n 20 "$log" >&2; }
exit "$status"
INNER
