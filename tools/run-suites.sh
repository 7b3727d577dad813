#!/usr/bin/env bash
# The whole test command (`make test`): the dev and sanitizer suites on this machine, this
# release's .deb installed in a clean root of it, then the dev suite and the .deb of Debian 13
# (Qt 6.8) in roots of that release (tools/test-on-debian.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
this=$(. /etc/os-release && echo "$VERSION_CODENAME")

# Making the roots mostly waits for the mirror: it runs while this machine builds.
(tools/test-on-debian.sh prepare trixie && tools/debian-root.sh make clean "$this" >/dev/null) \
    >build/roots.log 2>&1 &
roots=$!
status=0
make test-dev test-asan || status=$?
if ! wait "$roots"; then
    tail -n 40 build/roots.log >&2
    echo "run-suites: the Debian roots could not be made (build/roots.log)" >&2
    exit 1
fi
[ "$status" -eq 0 ] || exit "$status"
make test-package test-debian13
