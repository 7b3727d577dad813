#!/usr/bin/env bash
# Pictures of the keyboard focus on each screen of the installed program, taken while the
# accessibility walk (tools/accessibility-walk.py) drives it with the keyboard under Xvfb:
#   tools/focus-screenshots.sh [build-dir]     (default build/dev)
# Writes screenshots/focus-<screen>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
QUILLMERE_FOCUS_SHOTS=$(pwd)/screenshots exec tools/check-accessibility.sh "$build" none
