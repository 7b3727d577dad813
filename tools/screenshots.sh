#!/usr/bin/env bash
# Screenshots of every dialog and home screen state, drawn with real OpenGL (Mesa) under Xvfb so
# that the Material shadows and fills render as they do on a desktop.
#   tools/screenshots.sh [--wayland=SCALE] [build-dir] [state...]     (default build/dev, every state)
# Writes screenshots/tmp/<state>.png; with --wayland=SCALE the states are drawn under a headless sway
# compositor at that output scale (1 or 2) instead, into screenshots/tmp/wayland-<scale>/.
set -euo pipefail
cd "$(dirname "$0")/.."
wayland=
case "${1:-}" in
--wayland=*) wayland=${1#--wayland=}; shift ;;
esac
build=${1:-build/dev}
shift $(( $# > 0 ? 1 : 0 ))
out=screenshots/tmp
[ -z "$wayland" ] || out=$out/wayland-$wayland
mkdir -p "$out"

# <program>:<state>; the programs live in tests/ui/qml of the build folder.
all=(
    dialog_gallery:editor-new dialog_gallery:editor-editing dialog_gallery:editor-messages
    dialog_gallery:editor-saving dialog_gallery:import-error dialog_gallery:import-large dialog_gallery:import-typed
    home_gallery:home-main home_gallery:home-scrolled home_gallery:home-empty
    home_gallery:home-no-results home_gallery:home-error home_gallery:home-saving home_gallery:menu
    home_gallery:export home_gallery:delete-confirm home_gallery:about home_gallery:licences
    home_gallery:snack-bar
)
entries=()
if [ $# -eq 0 ]; then
    entries=("${all[@]}")
else
    for wanted in "$@"; do
        found=
        for entry in "${all[@]}"; do [ "${entry#*:}" = "$wanted" ] && found=$entry; done
        [ -n "$found" ] || { echo "screenshots: no state $wanted" >&2; exit 2; }
        entries+=("$found")
    done
fi
programs="$build/tests/ui/qml"
for program in $(printf '%s\n' "${entries[@]%%:*}" | sort -u); do
    [ -x "$programs/$program" ] || { echo "screenshots: $programs/$program not built" >&2; exit 1; }
done

# One display server for all states; each state runs in its own process and is captured once
# drawn. The dialog states show the whole screen around their test window, the home states only the
# app's 1024x768 main window.
capture='
    set -euo pipefail
    programs=$1; out=$2; shift 2
    for entry in "$@"; do
        program=${entry%%:*}; state=${entry#*:}
        fifo=$(mktemp -u); mkfifo "$fifo"
        platform=xcb
        [ "${QUILLMERE_DISPLAY_SERVER:-x11}" = wayland ] && platform=wayland
        QT_QPA_PLATFORM=$platform QT_QUICK_CONTROLS_STYLE=Material "$programs/$program" "$state" >"$fifo" &
        pid=$!
        if read -r -t 30 line <"$fifo" && [ "$line" = ready ]; then
            if [ "$platform" = wayland ]; then
                sleep 0.3
                if [ "$program" = home_gallery ]; then
                    read -r _ _ x y width height < <(tools/sway_windows.py Quillmere)
                    grim -g "$x,$y ${width}x$height" "$out/$state.png"
                else grim "$out/$state.png"; fi
            else
                if [ "$program" = home_gallery ]; then window=Quillmere; else window=root; fi
                import -window "$window" "$out/$state.png"
            fi
            echo "screenshots: $out/$state.png"
        else
            echo "screenshots: $state did not come up" >&2
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        rm -f "$fifo"
    done
'
if [ -n "$wayland" ]; then
    QUILLMERE_SCALE=$wayland tools/desktop-session.sh --wayland none bash -c "$capture" screenshots "$programs" "$out" "${entries[@]}"
else
    xvfb-run -a -s "-screen 0 1280x900x24" bash -c "$capture" screenshots "$programs" "$out" "${entries[@]}"
fi
