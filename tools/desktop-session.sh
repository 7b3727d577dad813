#!/usr/bin/env bash
# Runs a program inside a private desktop session: its own display server, its own D-Bus session,
# and optionally one real input method set up for Hangul: IBus with its Hangul engine in Hangul
# mode, or fcitx5 whose default input method is hangul. Everything lives in a temporary home that
# is removed afterwards; nothing of the user's own session is touched.
#   tools/desktop-session.sh [--wayland] none|ibus|fcitx5 program [arguments...]
# The display server is an X server (Xvfb) and the program runs with QT_QPA_PLATFORM=xcb; with
# --wayland it is a headless sway compositor (pixman rendering, no Xwayland) and the program runs
# with QT_QPA_PLATFORM=wayland. QT_IM_MODULE is set for the input method; the program's exit code
# is this script's. The program sees QUILLMERE_DISPLAY_SERVER (x11 or wayland), and under Wayland
# SWAYSOCK for swaymsg. Settings for the Wayland session:
#   QUILLMERE_SCALE               the output's scale (default 1); the desktop is 1280x900 logical
#                                 pixels whatever the scale
#   QUILLMERE_WINDOW_ACTIVATION   sway's focus_on_window_activation (default urgent, sway's own)
#   QUILLMERE_WAYLAND_INPUT       tools/wayland-input's program, which then holds a keyboard on the
#                                 seat for the whole session (the program's keyboard focus then
#                                 does not come and go with each typing run)
set -euo pipefail

server=x11
if [ "${1:-}" = --wayland ]; then server=wayland; shift; fi
method=${1:?usage: desktop-session.sh [--wayland] none|ibus|fcitx5 program [arguments...]}
shift
case "$method" in
none | ibus | fcitx5) ;;
*) echo "desktop-session: unknown input method $method" >&2; exit 2 ;;
esac
tools=(dbus-run-session)
if [ "$server" = x11 ]; then tools+=(Xvfb xdotool); else tools+=(sway swaymsg setpriv); fi
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "desktop-session: $tool is missing (tools/install-deps.sh installs it)" >&2; exit 2; }
done

home=$(mktemp -d)
xvfb=
sway=
keyboard=
compositor=
cleanup() {
    [ -n "$keyboard" ] && kill "$keyboard" 2>/dev/null && wait "$keyboard" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    [ -n "$sway" ] && kill "$sway" 2>/dev/null && wait "$sway" 2>/dev/null
    rm -rf "$home"
    [ -n "$compositor" ] && rm -rf "$compositor"
    true
}
trap cleanup EXIT

start_xvfb() {
    # A display number that no other X server holds: neither its files here nor its abstract
    # socket, which a root of another release (tools/debian-root.sh) shares with the host, each side
    # with a /tmp of its own.
    local display= n
    for n in $(seq 90 140); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] &&
            ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null; then display=$n; break; fi
    done
    [ -n "$display" ] || { echo "desktop-session: no free X display" >&2; exit 2; }
    Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >"$home/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
    [ -e "/tmp/.X11-unix/X$display" ] || { cat "$home/xvfb.log" >&2; echo "desktop-session: Xvfb did not start" >&2; exit 2; }
    export DISPLAY=":$display"
    unset WAYLAND_DISPLAY
}

start_sway() {
    local scale=${QUILLMERE_SCALE:-1} as=()
    # sway will not run as root: then the compositor alone runs as an unprivileged user of its own,
    # while the program and the tools stay this user's and reach it through the socket's full path.
    if [ "$(id -u)" -eq 0 ]; then
        id quillmere-session >/dev/null 2>&1 ||
            useradd --system --no-create-home --shell /usr/sbin/nologin quillmere-session
        as=(setpriv --reuid=quillmere-session --regid=quillmere-session --clear-groups)
    fi
    compositor=$(mktemp -d)
    cat >"$compositor/config" <<CONFIG
output HEADLESS-1 resolution $((1280 * scale))x$((900 * scale)) scale $scale
focus_on_window_activation ${QUILLMERE_WINDOW_ACTIVATION:-urgent}
xwayland disable
default_border none
default_floating_border none
# Windows open at their own size, as on a desktop that does not tile.
for_window [title=".*"] floating enable
CONFIG
    [ ${#as[@]} -eq 0 ] || chown -R quillmere-session "$compositor"
    chmod 700 "$compositor"
    env -i PATH="$PATH" HOME="$compositor" XDG_RUNTIME_DIR="$compositor" WLR_BACKENDS=headless \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${as[@]}" sway -c "$compositor/config" \
        >"$home/sway.log" 2>&1 &
    sway=$!
    local socket=
    for _ in $(seq 100); do
        socket=$(compgen -G "$compositor/sway-ipc.*.sock" | head -n 1 || true)
        [ -n "$socket" ] && [ -S "$compositor/wayland-1" ] && SWAYSOCK=$socket swaymsg -t get_outputs >/dev/null 2>&1 && break
        socket=
        sleep 0.05
    done
    [ -n "$socket" ] || { cat "$home/sway.log" >&2; echo "desktop-session: sway did not start" >&2; exit 2; }
    export WAYLAND_DISPLAY=$compositor/wayland-1 SWAYSOCK=$socket
    unset DISPLAY
    if [ -n "${QUILLMERE_WAYLAND_INPUT:-}" ]; then
        "$QUILLMERE_WAYLAND_INPUT" hold >"$home/keyboard.log" 2>&1 &
        keyboard=$!
    fi
}

if [ "$server" = x11 ]; then start_xvfb; else start_sway; fi
export QUILLMERE_DISPLAY_SERVER=$server

mkdir -p "$home/.config" "$home/run"
chmod 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run XDG_CACHE_HOME=$home/.cache
export XDG_DATA_HOME=$home/.local/share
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
    # The X input method bridge only where there is an X display.
    xim=()
    [ "$QUILLMERE_DISPLAY_SERVER" = x11 ] && xim=(--xim)
    ibus-daemon --panel=disable "${xim[@]}" >"$log" 2>&1 &
    daemon=$!
    ready=
    for _ in $(seq 100); do
        # Asked back rather than trusted: without an X display the command also reports the
        # keyboard layout it could not set, and fails although the engine was set.
        ibus engine hangul >/dev/null 2>&1 || true
        if [ "$(ibus engine 2>/dev/null)" = hangul ]; then ready=1; break; fi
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
platform=xcb
[ "$QUILLMERE_DISPLAY_SERVER" = wayland ] && platform=wayland
QT_QPA_PLATFORM=$platform "$@" || status=$?
kill "$daemon" 2>/dev/null || true
wait "$daemon" 2>/dev/null || true
[ "$status" -eq 0 ] || { echo "desktop-session: the input method's log:" >&2; tail -n 20 "$log" >&2; }
exit "$status"
INNER
