#!/usr/bin/env bash
# End-to-end checks of the installed program, in a private desktop and D-Bus session:
#   tools/check-installed-program.sh [--wayland] build-dir
#   tools/check-installed-program.sh [--wayland] --root folder   (the program installed by its
#                                        package in a Debian root: tools/check-deb-in-clean-root.sh)
# The session is an X server, or with --wayland a headless sway compositor
# (tools/desktop-session.sh), where the keys are typed by tools/wayland-input and the window is
# found, clicked and closed through the compositor.
# Installs the build into a staging folder, then over a temporary config and runtime folder that
# hold a stored document: the program starts and shows its window; the document is untouched; a
# second start hands over and ends with 0 while the first keeps running; closing the window ends
# the program with 0; SIGTERM right after a change ends it with 0 and the new document stored
# whole; a start after SIGKILL is not blocked by what the killed process left; under Wayland, the
# export reaches the desktop's clipboard and a document pasted from it is imported.
set -euo pipefail
usage="usage: check-installed-program.sh build-dir | --root folder"
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${QUILLMERE_IN_SESSION:-}" ]; then
    session=("$here/desktop-session.sh")
    if [ "${1:-}" = --wayland ]; then session+=(--wayland); shift; fi
    if [ "${1:?$usage}" = --root ]; then
        root=$(cd "${2:?$usage}" && pwd)
        QUILLMERE_IN_SESSION=1 exec "${session[@]}" none "$0" --root "$root"
    fi
    build=$(cd "$1" && pwd)
    export QUILLMERE_WAYLAND_INPUT=${QUILLMERE_WAYLAND_INPUT:-$build/tools/wayland-input/quillmere-wayland-input}
    stage=$(mktemp -d)
    trap 'rm -rf "$stage"' EXIT
    cmake --install "$build" --prefix "$stage" >/dev/null
    QUILLMERE_IN_SESSION=1 exec "${session[@]}" none "$0" --stage "$stage"
fi
if [ "$1" = --root ]; then
    program=("$here/debian-root.sh" enter "$2" /usr/bin/quillmere)
else
    program=("$2/bin/quillmere")
fi
config=$XDG_CONFIG_HOME/Quillmere
document=$config/preferences.json
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }

# A stored collection of 1,000 notes (1.6 MB of UTF-8, below the 2 MiB limit), written as the store
# writes it.
mkdir -p "$config"
chmod 700 "$config"
python3 - "$document" <<'PY'
import json, sys
notes = [{"id": f"n{i:04d}", "title": f"메모 {i}", "body": "회의 자료 정리 " * 60,
          "updatedAt": f"2024-01-01T00:{i // 60 % 60:02d}:{i % 60:02d}.000Z"} for i in range(1000)]
doc = json.dumps({"schemaVersion": 1, "notes": notes}, ensure_ascii=False, separators=(",", ":"))
with open(sys.argv[1], "w", encoding="utf-8") as f:
    json.dump({"preferences/quillmere.schema1": doc}, f, ensure_ascii=False, indent=4)
PY
chmod 600 "$document"
stored_notes() {
    python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(len(json.loads(d["preferences/quillmere.schema1"])["notes"]))' "$document"
}
if [ "$QUILLMERE_DISPLAY_SERVER" = wayland ]; then
    input=${QUILLMERE_WAYLAND_INPUT:?the Wayland session needs QUILLMERE_WAYLAND_INPUT}
    views() { "$here/sway_windows.py" Quillmere; } # "id pid x y width height" each
    window_of() { # pid -> the compositor's id of its main window, waiting up to 20 s
        local n line
        for n in $(seq 200); do
            line=$(views | awk -v pid="$1" '$2 == pid {print $1; exit}')
            [ -n "$line" ] && { echo "$line"; return; }
            sleep 0.1
        done
    }
    window_count() { views | wc -l; }
    # The compositor asks the window to close, as its close binding does.
    close_window() { swaymsg "[con_id=$1] kill" >/dev/null; }
    click_window() { # window x y, in the window's own logical pixels
        local at
        at=$(views | awk -v id="$1" '$1 == id {print $3, $4; exit}')
        # Set short and moved: Qt's Wayland plugin places a press at the pointer's last motion.
        swaymsg seat seat0 cursor set $((${at% *} + $2 - 1)) $((${at#* } + $3)) >/dev/null
        swaymsg seat seat0 cursor move 1 0 >/dev/null
        swaymsg seat seat0 cursor press button1 >/dev/null
        swaymsg seat seat0 cursor release button1 >/dev/null
    }
    keys() { "$input" key "$@"; }
else
    window_of() { # pid -> X window id of its main window, waiting up to 20 s
        xdotool search --sync --onlyvisible --pid "$1" --name '^Quillmere$' 2>/dev/null | head -n 1
    }
    window_count() { xdotool search --onlyvisible --name '^Quillmere$' | wc -l; }
    click_window() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
    keys() { xdotool key "$@"; }
    # Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    close_window() {
        python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
display = x.XOpenDisplay(None)
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_char * 96)]
event = ClientMessage()
event.type = 33  # ClientMessage
event.window = int(sys.argv[1])
event.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.format = 32
event.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XSendEvent(display, event.window, 0, 0, ctypes.byref(event))
x.XFlush.argtypes = [ctypes.c_void_p]
x.XFlush(display)
PY
    }
fi
wait_exit() { # pid seconds: sets code to the exit code, or 124 when still running
    local pid=$1 left=$(($2 * 10))
    while kill -0 "$pid" 2>/dev/null && [ $left -gt 0 ]; do sleep 0.1; left=$((left - 1)); done
    code=124
    kill -0 "$pid" 2>/dev/null && return
    code=0
    wait "$pid" || code=$?
}

before=$(sha256sum "$document")
checks=11
# Under Wayland: the window's frame as an X11 session kept it. It must open at that size, and its
# place must survive the run, since a Wayland program cannot know its own.
if [ "$QUILLMERE_DISPLAY_SERVER" = wayland ]; then
    checks=$((checks + 2))
    printf '[window]\nframe=@Rect(300 120 900 700)\n' >"$config/window.ini"
fi

# 1. Starts and shows its window; the stored document stays as it was.
"${program[@]}" &
first=$!
window=$(window_of "$first")
if [ -n "$window" ]; then pass "the program shows its window"; else fail "no window appeared"; fi
if [ "$QUILLMERE_DISPLAY_SERVER" = wayland ]; then
    size=$(views | awk -v id="$window" '$1 == id {print $5 "x" $6}')
    [ "$size" = 900x700 ] && pass "it opens at the size kept" || fail "it opened at $size, not 900x700"
fi
sleep 1
[ "$(sha256sum "$document")" = "$before" ] && pass "the stored document is untouched" || fail "the document changed"

# 2. A second start hands over and ends with 0; the first keeps running.
second=0
timeout 20 "${program[@]}" || second=$?
[ "$second" -eq 0 ] && pass "a second start ends with 0" || fail "a second start ended with $second"
kill -0 "$first" 2>/dev/null && pass "the first copy keeps running" || fail "the first copy ended"
[ "$(window_count)" -eq 1 ] && pass "one window only" || fail "more than one window"

# 3. Closing the window ends the program with 0; the document is still the same.
[ -n "$window" ] && close_window "$window"
wait_exit "$first" 15
[ "$code" -eq 0 ] && pass "closing the window ends the program with 0" || fail "closing the window: exit $code"
[ "$(sha256sum "$document")" = "$before" ] && pass "nothing written on exit" || fail "the document changed on exit"
if [ "$QUILLMERE_DISPLAY_SERVER" = wayland ]; then
    kept=$(sed -n 's/^frame=//p' "$config/window.ini")
    [ "$kept" = "@Rect(300 120 900 700)" ] && pass "the place kept under X11 stays" ||
        fail "window.ini holds $kept after a run under Wayland"
fi

# 4. SIGTERM right after a change (a note deleted with the keyboard): ends with 0, and the new
#    document is stored whole.
# Starts the program and gives its window the focus with a click on the app bar, as a user would;
# sets pid and window.
start_focused() {
    "${program[@]}" &
    pid=$!
    window=$(window_of "$pid")
    sleep 1.5
    click_window "$window" 400 20
    sleep 0.3
}
start_focused
keys ctrl+f Down Delete
sleep 0.8
# The question opens on "취소": Tab to "삭제" and press it.
keys Tab space
# Time for the keys to arrive; the write of the collection then takes a while on its worker. A
# write held for certain is tested in-process (tst_home_view's finishLetsTheWriteEnd).
sleep 0.2
kill -TERM "$pid"
wait_exit "$pid" 15
[ "$code" -eq 0 ] && pass "SIGTERM during a save ends with 0" || fail "SIGTERM during a save: exit $code"
count=$(stored_notes || echo "unreadable")
[ "$count" = 999 ] && pass "the new document is stored whole (999 notes)" || fail "stored after SIGTERM: $count notes"

# 5. After SIGKILL, the next start is not blocked by the killed process's lock and socket.
"${program[@]}" &
pid=$!
window_of "$pid" >/dev/null
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
"${program[@]}" &
pid=$!
if [ -n "$(window_of "$pid")" ]; then pass "a start after SIGKILL shows its window"; else fail "a start after SIGKILL was blocked"; fi
kill -TERM "$pid"
wait_exit "$pid" 15
[ "$code" -eq 0 ] && pass "and ends with 0 on SIGTERM" || fail "exit $code after SIGTERM"

# 6. Under Wayland, the collection goes to the desktop's clipboard and a document comes back from it
#    (under X11 the in-process tests cover the clipboard).
if [ "$QUILLMERE_DISPLAY_SERVER" = wayland ]; then
    checks=$((checks + 2))
    start_focused
    # The app menu, reached from the search with the keyboard.
    open_menu() { keys ctrl+f shift+Tab Return; sleep 0.5; }
    # Its second item (JSON 내보내기) opens on 복사.
    open_menu
    keys Down Return
    sleep 1
    keys Return
    sleep 1
    same=$(wl-paste --no-newline | python3 -c '
import json, sys
stored = json.loads(json.load(open(sys.argv[1]))["preferences/quillmere.schema1"])
print("yes" if json.loads(sys.stdin.read()) == stored else "no")' "$document" 2>/dev/null || echo "no")
    [ "$same" = yes ] && pass "the export is on the clipboard, the collection as stored" ||
        fail "the clipboard does not hold the stored collection"
    keys Escape
    sleep 0.5
    printf '%s' '{"schemaVersion":1,"notes":[{"id":"from-clipboard","title":"클립보드에서","body":"","updatedAt":"2024-02-01T00:00:00.000Z"}]}' |
        wl-copy --foreground &
    copier=$!
    sleep 0.5
    # The menu's first item (JSON 가져오기) opens on 취소; Tab, Enter with nothing pasted puts the
    # focus in the field, where the clipboard is pasted; then Tab, Tab to 가져오기.
    open_menu
    keys Return
    sleep 1
    keys Tab Return
    sleep 0.5
    keys ctrl+v
    sleep 0.5
    keys Tab Tab Return
    sleep 1.5
    count=$(stored_notes || echo "unreadable")
    [ "$count" = 1000 ] && pass "a document pasted from the clipboard is imported (1000 notes)" ||
        fail "after the import from the clipboard: $count notes"
    kill "$copier" 2>/dev/null || true
    wait "$copier" 2>/dev/null || true
    kill -TERM "$pid"
    wait_exit "$pid" 15
fi

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
