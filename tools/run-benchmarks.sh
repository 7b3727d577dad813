#!/usr/bin/env bash
# Runs every benchmark program of a build, five repetitions each, and prints the medians; then
# the whole-program measurement.
# Usage: tools/run-benchmarks.sh BUILD_DIR
set -euo pipefail
build=${1:?build directory}
for program in "$build"/bench/*/bench_*; do
    # Files only: the build folder also has bench_*_autogen folders.
    [ -f "$program" ] && [ -x "$program" ] || continue
    echo "== $(basename "$program")"
    if [ "$(basename "$program")" = bench_home ]; then
        # One run: each row already sums up hundreds of frames (p50, p95, worst). A row that hangs
        # is reported and ends the program with exit code 3.
        { "$program" 2>&1 || [ $? -eq 3 ]; } | grep -E '^[a-zA-Z]+/|^Run on|^---|^Benchmark'
        continue
    fi
    if [ "$(basename "$program")" = bench_long_text ]; then
        # One run: each row is its own samples (median, p95), followed by a before/after table.
        # A sample that hangs is reported and ends the program with exit code 3.
        { "$program" 2>&1 || [ $? -eq 3 ]; } | grep -vE '^QStandardPaths|^\*\*\*WARNING'
        continue
    fi
    "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_min_time=0.2 2>&1 | grep -E '_median|^Run on|^---|^Benchmark'
done

# The whole program beside an empty window's floor; needs /usr/bin/time and xvfb-run
# (tools/install-deps.sh --screenshots installs the X server).
if [ -x /usr/bin/time ] && command -v xvfb-run >/dev/null; then
    echo "== whole program"
    "$(dirname "$0")/bench-program.sh" "$build"
else
    echo "== whole program: skipped, it needs /usr/bin/time and xvfb-run"
fi
