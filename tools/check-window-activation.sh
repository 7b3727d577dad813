#!/usr/bin/env bash
# A later start brings the running window forward, as the desktop sees it, with the desktop's own
# tools reading the result (tools/check-window-activation.py):
#   tools/check-window-activation.sh build-dir
# Under X11 (Xvfb and openbox): WM_CLASS, and a later start with a launcher's startup id focuses
# the window and completes the startup. Under Wayland (headless sway): the app_id; with sway set to
# focus on activation, a later start with a launcher's token focuses the window, and one without
# any token focuses it too where sway honours any token it issued (1.7) or marks it urgent where it
# wants an input event behind the token (1.8 on); with sway's default the window is marked urgent
# and the focus stays.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: check-window-activation.sh build-dir}" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null
program=$stage/bin/quillmere
other=$build/tests/host/other_window
entry=$here/../packaging/linux/org.quillmere.Quillmere.desktop
input=$build/tools/wayland-input/quillmere-wayland-input
check=$here/check-window-activation.py
status=0
echo "== X11"
"$here/desktop-session.sh" none /usr/bin/python3 "$check" "$program" "$other" "$entry" || status=1
for policy in focus urgent; do
    echo "== Wayland, focus_on_window_activation $policy"
    QUILLMERE_WINDOW_ACTIVATION=$policy "$here/desktop-session.sh" --wayland none \
        /usr/bin/python3 "$check" "$program" "$other" "$entry" "$input" || status=1
done
exit $status
