#!/usr/bin/env bash
# Screenshots of every dialog state, drawn with real OpenGL (Mesa) under Xvfb so that the
# Material shadows and fills render as they do on a desktop.
#   tools/screenshots.sh [build-dir]     (default build/dev)
# Writes screenshots/tmp/<state>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
gallery="$build/tests/ui/qml/dialog_gallery"
out=screenshots/tmp
[ -x "$gallery" ] || { echo "screenshots: $gallery not built" >&2; exit 1; }
mkdir -p "$out"

states=(editor-new editor-editing editor-messages editor-saving import-error)

# One X server for all states; each state runs in its own process and is captured once drawn.
xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
    set -euo pipefail
    gallery=$1; out=$2; shift 2
    for state in "$@"; do
        fifo=$(mktemp -u); mkfifo "$fifo"
        QT_QPA_PLATFORM=xcb QT_QUICK_CONTROLS_STYLE=Material "$gallery" "$state" >"$fifo" &
        pid=$!
        if read -r -t 30 line <"$fifo" && [ "$line" = ready ]; then
            import -window root "$out/$state.png"
            echo "screenshots: $out/$state.png"
        else
            echo "screenshots: $state did not come up" >&2
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        rm -f "$fifo"
    done
' screenshots "$gallery" "$out" "${states[@]}"
