#!/usr/bin/env bash
# The long-text view of two builds side by side in one run: bench_long_text's "after" rows (the
# view in the import and export dialogs) of an earlier build, then of this one, for the documents
# of about 2 MiB, each table as the program prints it.
#   tools/bench-long-text-builds.sh EARLIER_BUILD_DIR [BUILD_DIR] [bench_long_text options, e.g. --samples=9]
# An earlier build: `git worktree add ../earlier <commit> && cmake --preset dev` there, then
# `cmake --build build/dev --target bench_long_text` in both. Rows that the earlier program does
# not have (lineQuery) are left out of its table.
set -euo pipefail
cd "$(dirname "$0")/.."
earlier=${1:?usage: bench-long-text-builds.sh EARLIER_BUILD_DIR [BUILD_DIR] [options]}
shift
build=build/dev
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build=$1; shift; fi
filter='2MiB/(paste|pressImport|keyAtStart|keyInMiddle|keyAtEnd|compose|selectAll|scrollToEnd|openExport)/after'
for dir in "$earlier" "$build"; do
    [ -x "$dir/bench/ui/bench_long_text" ] || { echo "bench-long-text-builds: $dir/bench/ui/bench_long_text not built" >&2; exit 1; }
done
for round in earlier this; do
    if [ "$round" = earlier ]; then dir=$earlier; rows=$filter; else dir=$build; rows="$filter|2MiB/lineQuery"; fi
    echo "== $round build ($dir)"
    QT_QPA_PLATFORM=offscreen "$dir/bench/ui/bench_long_text" --benchmark_filter="$rows" "$@" 2>/dev/null |
        sed -n '/^ms from the input/,$p'
done
