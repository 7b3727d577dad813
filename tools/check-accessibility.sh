#!/usr/bin/env bash
# The installed program as a screen reader and a keyboard user meet it, over the desktop's real
# accessibility bus (AT-SPI), in a private X and D-Bus session:
#   tools/check-accessibility.sh [--wayland] build-dir [none|ibus|fcitx5 ...]
#   tools/check-accessibility.sh [--wayland] --root folder [none|ibus|fcitx5 ...]
#                                 (the program installed by its package in a Debian root)
# With --wayland the session is a headless sway compositor instead of an X server
# (tools/desktop-session.sh).
# Installs the build into a staging folder, stores a collection of 1,000 notes, and for each input
# method (all three by default) starts the accessibility bus and the program, then runs
# tools/accessibility-walk.py, which reads every screen's tree and walks the screens with the
# keyboard, reading the focused object over the bus after each key.
set -euo pipefail
usage="usage: check-accessibility.sh [--wayland] build-dir|--root folder [none|ibus|fcitx5 ...]"
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${QUILLMERE_IN_SESSION:-}" ]; then
    [ -x /usr/libexec/at-spi-bus-launcher ] || { echo "check-accessibility: at-spi2-core is missing (tools/install-deps.sh installs it)" >&2; exit 2; }
    /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
        { echo "check-accessibility: gir1.2-atspi-2.0 is missing (tools/install-deps.sh installs it)" >&2; exit 2; }
    session=("$here/desktop-session.sh")
    if [ "${1:-}" = --wayland ]; then session+=(--wayland); shift; fi
    if [ "${1:?$usage}" = --root ]; then
        where=(--root "$(cd "${2:?$usage}" && pwd)")
        shift 2
    else
        build=$(cd "$1" && pwd)
        export QUILLMERE_WAYLAND_INPUT=${QUILLMERE_WAYLAND_INPUT:-$build/tools/wayland-input/quillmere-wayland-input}
        shift
        stage=$(mktemp -d)
        trap 'rm -rf "$stage"' EXIT
        cmake --install "$build" --prefix "$stage" >/dev/null
        where=(--stage "$stage")
    fi
    methods=("$@")
    [ ${#methods[@]} -gt 0 ] || methods=(none ibus fcitx5)
    status=0
    for method in "${methods[@]}"; do
        echo "== $method"
        QUILLMERE_IN_SESSION=1 "${session[@]}" "$method" "$0" "${where[@]}" "$method" || status=1
    done
    exit $status
fi

if [ "$1" = --root ]; then
    program=("$here/debian-root.sh" enter "$2" /usr/bin/quillmere)
else
    program=("$2/bin/quillmere")
fi
method=$3
config=$XDG_CONFIG_HOME/Quillmere
mkdir -p "$config"
chmod 700 "$config"
# 1,000 notes, the newest first by their ids' numbers; some with links, one without a title.
/usr/bin/python3 - "$config/preferences.json" <<'PY'
import json, sys
notes = []
for i in range(1000):
    note = {"id": f"n{i:04d}", "title": f"메모 {i}", "body": "회의 자료 정리 " * (i % 7 + 1),
            "updatedAt": f"2024-01-01T{i // 3600:02d}:{i // 60 % 60:02d}:{i % 60:02d}.000Z"}
    if i % 3 == 0:
        note["url"] = f"https://example.com/{i}"
    notes.append(note)
notes[998]["title"] = ""
doc = json.dumps({"schemaVersion": 1, "notes": notes}, ensure_ascii=False, separators=(",", ":"))
with open(sys.argv[1], "w", encoding="utf-8") as f:
    json.dump({"preferences/quillmere.schema1": doc}, f, ensure_ascii=False, indent=4)
PY
chmod 600 "$config/preferences.json"

# The accessibility bus of this session, as a desktop starts it for a screen reader.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$HOME/at-spi.log" 2>&1 &
bus=$!
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
done
status=0
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "${program[@]}" >"$HOME/program.log" 2>&1 &
program=$!
/usr/bin/python3 "$here/accessibility-walk.py" "$method" "$program" || status=$?
kill -TERM "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
kill "$bus" 2>/dev/null || true
wait "$bus" 2>/dev/null || true
if [ "$status" -ne 0 ]; then
    echo "check-accessibility: the program's output:" >&2
    tail -n 20 "$HOME/program.log" >&2
fi
exit $status
