#!/usr/bin/env bash
# Runs every fuzzer for a bounded time on a working copy of its committed seed corpus.
# Usage: tools/run-fuzzers.sh BUILD_DIR SECONDS
set -uo pipefail
build=${1:?build directory}
seconds=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
failed=0
run() {
    local name=$1 corpus=$2
    local work="$build/fuzz-corpus/$corpus" log="$build/fuzz-$name.log"
    mkdir -p "$work"
    cp -n "$root/fuzz/corpus/$corpus"/* "$work/" 2>/dev/null
    echo "== $name for ${seconds}s"
    "$build/fuzz/$name" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$build/fuzz-" "$work" >"$log" 2>&1
    local status=$?
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)' "$log"
    if [ "$status" -ne 0 ]; then
        echo "$name failed (exit $status); the whole output is in $log"
        tail -40 "$log"
        failed=1
    fi
}
run fuzz_parse_notes_json parse
run fuzz_url_and_search url
run fuzz_json_file_preferences json_file_preferences
[ "$failed" -eq 0 ] && echo "fuzzers: no failures"
exit "$failed"
