#!/usr/bin/env bash
# Runs every benchmark program of a build, five repetitions each, and prints the medians.
# Usage: tools/run-benchmarks.sh BUILD_DIR
set -euo pipefail
build=${1:?build directory}
for program in "$build"/bench/*/bench_*; do
    [ -x "$program" ] || continue
    echo "== $(basename "$program")"
    "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_min_time=0.2 2>&1 | grep -E '_median|^Run on|^---|^Benchmark'
done
