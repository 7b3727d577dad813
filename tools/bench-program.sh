#!/usr/bin/env bash
# The whole program over a stored 2 MiB collection: the time from process start to the first frame
# that shows the note list, and the peak memory (max RSS), each beside the floor of an empty Qt Quick
# Controls (Material) window with a short list measured in the same run. Offscreen, and under Xvfb
# with Qt Quick's software renderer and with Mesa's OpenGL. Medians of RUNS runs, taken in turns
# (floor, then each collection) after one round that is not counted.
#
# Usage: tools/bench-program.sh BUILD_DIR [RUNS]      (default 7; needs xvfb-run and /usr/bin/time)
#        BEFORE=OTHER_BUILD_DIR tools/bench-program.sh BUILD_DIR [RUNS]
#   With BEFORE, the same probes and programs of that build (an earlier revision) run in the same
#   rounds, after this build's, as rows named "before-...", over the same stored collections.
#
# start: bench/ui/start_probe, which starts the app exactly as the program does and ends after the
#   first frame on which the list's first card exists; its printed frame time minus the clock read
#   just before it was launched.
# peak: /usr/bin/time's maximum resident set size of that probe, and of the program itself
#   (host/quillmere) left running for SETTLE seconds (default 3) and then ended.
# installed: the program installed with `cmake --install` into a staging folder, under Xvfb: its
#   start is the time until one pixel inside the first card's place shows the card
#   (tools/first-card-shown.py; the window is placed at the screen's corner through window.ini),
#   its peak as for the program above.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = --inside-x11 ]; then
    inside_x11=1
    shift
fi
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-7}
settle=${SETTLE:-3}
before=${BEFORE:+$(cd "$BEFORE" && pwd)}
for program in host/quillmere bench/ui/start_probe bench/ui/empty_window_probe bench/ui/seed_notes; do
    [ -x "$build/$program" ] || { echo "missing $build/$program: build it first" >&2; exit 1; }
    [ -z "$before" ] || [ -x "$before/$program" ] || { echo "missing $before/$program: build it first" >&2; exit 1; }
done

# One run of a probe: appends "platform what start_ms peak_kib" to the samples.
probe() {
    local platform=$1 what=$2 config=$3 program=$4 out=$work/run launch swapped peak
    (
        [ -z "$config" ] || export XDG_CONFIG_HOME=$config
        printf '%s\n' "$EPOCHREALTIME" >"$out.launch"
        exec /usr/bin/time -v -o "$out.time" "$program" >"$out.stdout" 2>"$out.stderr"
    ) || { echo "$platform $what failed:" >&2; cat "$out.stderr" "$out.time" >&2; exit 1; }
    launch=$(<"$out.launch")
    swapped=$(awk '$1 == "frame-swapped-at-us" { print $2 }' "$out.stdout")
    peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$out.time")
    awk -v p="$platform" -v w="$what" -v l="$launch" -v s="$swapped" -v k="$peak" \
        'BEGIN { printf "%s %s %.1f %d\n", p, w, s / 1000 - l * 1000, k }' >>"$samples"
}

# The program itself, ended after $settle seconds: its peak memory only.
program() {
    local platform=$1 what=$2 config=$3 binary=${4:-$build/host/quillmere} out=$work/run peak
    (
        export XDG_CONFIG_HOME=$config
        exec /usr/bin/time -v -o "$out.time" timeout -s TERM "$settle" "$binary" \
            >/dev/null 2>"$out.stderr"
    ) || true
    peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$out.time")
    [ -n "$peak" ] || { echo "$platform $what: no peak memory" >&2; cat "$out.stderr" "$out.time" >&2; exit 1; }
    echo "$platform $what - $peak" >>"$samples"
}

# The installed program's start, seen on the screen: appends "platform what start_ms -".
installed() {
    local platform=$1 what=$2 config=$3 stage=${4:-$work/stage} shown
    shown=$(XDG_CONFIG_HOME=$config python3 "$here/first-card-shown.py" 90 300 "$stage/bin/quillmere" |
        awk '$1 == "shown-after-ms" { print $2 }')
    [ -n "$shown" ] || { echo "$platform $what: the first card never showed" >&2; exit 1; }
    echo "$platform $what $shown -" >>"$samples"
}

# Every measurement of one platform, the first round not counted.
measure() {
    local platform=$1 round
    for round in $(seq 0 "$runs"); do
        [ "$round" -gt 0 ] || samples=$work/warm-up
        probe "$platform" floor "" "$build/bench/ui/empty_window_probe"
        probe "$platform" korean "$work/korean" "$build/bench/ui/start_probe"
        probe "$platform" unbroken "$work/unbroken" "$build/bench/ui/start_probe"
        program "$platform" program-korean "$work/korean"
        program "$platform" program-unbroken "$work/unbroken"
        if [ "$platform" != offscreen ]; then
            installed "$platform" installed-korean "$work/korean"
            program "$platform" installed-korean-peak "$work/korean" "$work/stage/bin/quillmere"
        fi
        if [ -n "$before" ]; then
            probe "$platform" before-korean "$work/korean" "$before/bench/ui/start_probe"
            probe "$platform" before-unbroken "$work/unbroken" "$before/bench/ui/start_probe"
            program "$platform" before-program-korean "$work/korean" "$before/host/quillmere"
            program "$platform" before-program-unbroken "$work/unbroken" "$before/host/quillmere"
            if [ "$platform" != offscreen ]; then
                installed "$platform" before-installed-korean "$work/korean" "$work/stage-before"
                program "$platform" before-installed-korean-peak "$work/korean" "$work/stage-before/bin/quillmere"
            fi
        fi
        samples=$work/samples
    done
}

if [ -n "${inside_x11:-}" ]; then
    work=${WORK:?}
    before=${BEFORE_BUILD:-}
    samples=$work/samples
    QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software measure xvfb-software
    QT_QPA_PLATFORM=xcb measure xvfb-mesa-gl
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
samples=$work/samples
: >"$samples"
for collection in korean unbroken; do
    XDG_CONFIG_HOME=$work/$collection "$build/bench/ui/seed_notes" "$collection" >/dev/null
    # Every start opens the window at the screen's corner, where first-card-shown.py looks.
    printf '[window]\nframe=@Rect(0 0 1024 768)\n' >"$work/$collection/Quillmere/window.ini"
done
cmake --install "$build" --prefix "$work/stage" >/dev/null
[ -z "$before" ] || cmake --install "$before" --prefix "$work/stage-before" >/dev/null

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; $runs runs"
QT_QPA_PLATFORM=offscreen measure offscreen
WORK=$work BEFORE_BUILD=$before xvfb-run -a -s '-screen 0 1280x1024x24' "$0" --inside-x11 "$build" "$runs"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# The table: medians (with the range) per platform; the app's rows against the floor's medians.
awk '
function median(list,    n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
function range(list, format,    n, a, i, lo, hi) {
    n = split(list, a, " "); lo = hi = a[1]
    for (i = 2; i <= n; i++) { if (a[i] + 0 < lo + 0) lo = a[i]; if (a[i] + 0 > hi + 0) hi = a[i] }
    return sprintf(format "-" format, lo, hi)
}
{
    key = $1 SUBSEP $2
    if (!(key in seen)) { seen[key] = 1; order[++count] = key }
    if ($3 != "-") start[key] = start[key] " " $3
    if ($4 != "-") peak[key] = peak[key] " " $4 / 1024
}
END {
    print "| platform | what | start to list frame, ms (median, range) | over floor (goal: +60, GL +100) | peak MiB (median, range) | over floor (goal: +25, GL +40) |"
    print "|---|---|---|---|---|---|"
    for (i = 1; i <= count; i++) {
        split(order[i], k, SUBSEP); floor = k[1] SUBSEP "floor"
        s = start[order[i]] == "" ? "-" : sprintf("%.0f (%s)", median(start[order[i]]), range(start[order[i]], "%.0f"))
        ds = (start[order[i]] == "" || k[2] == "floor") ? "" : sprintf("%+.0f", median(start[order[i]]) - median(start[floor]))
        m = peak[order[i]] == "" ? "-" : sprintf("%.1f (%s)", median(peak[order[i]]), range(peak[order[i]], "%.1f"))
        dm = (k[2] == "floor" || peak[order[i]] == "") ? "" : sprintf("%+.1f", median(peak[order[i]]) - median(peak[floor]))
        printf "| %s | %s | %s | %s | %s | %s |\n", k[1], k[2], s, ds, m, dm
    }
}' "$samples"
