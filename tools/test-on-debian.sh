#!/usr/bin/env bash
# The dev suite on another Debian release, in a root of that release kept in the machine's cache
# folder (tools/debian-root.sh), then the release's own .deb installed in a clean root of it:
#   tools/test-on-debian.sh prepare RELEASE   makes the roots and installs the build packages
#   tools/test-on-debian.sh test RELEASE      (prepares when needed) builds, tests, packages
# RELEASE is a Debian code name: trixie is Debian 13, with Qt 6.8.
# Inside the build root the tree is copied to /work/quillmere (its build folder is kept there, so a
# second run builds only what changed), tools/install-deps.sh installs that release's packages,
# and `make test-dev` builds the dev preset, lints the QML and runs every test, the accessibility
# bus and the input methods included. The .deb it makes is copied to build/debian-RELEASE/ and
# installed in a clean root by tools/check-deb-in-clean-root.sh.
# To work in the build root by hand (as root; the tree is in /work/quillmere):
#   tools/debian-root.sh enter "$(tools/debian-root.sh make build trixie)" bash -l
set -euo pipefail
verb=${1:?usage: test-on-debian.sh prepare|test RELEASE}
release=${2:?usage: test-on-debian.sh prepare|test RELEASE}
source=$(cd "$(dirname "$0")/.." && pwd)
tools=$source/tools

root=$("$tools/debian-root.sh" make build "$release")
tree=$root/work/quillmere

# The tree as git sees it (committed, changed and new files alike, nothing it ignores), laid over
# the copy of the last run with its build folder, so that ninja sees what changed.
mkdir -p "$tree"
find "$tree" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$tree"
"$tools/debian-root.sh" enter "$root" /work/quillmere/tools/install-deps.sh
"$tools/debian-root.sh" make clean "$release" >/dev/null

case "$verb" in
prepare) exit 0 ;;
test) ;;
*) echo "test-on-debian: unknown verb $verb" >&2; exit 2 ;;
esac

echo "test-on-debian: the dev suite on Debian $release, in $root"
"$tools/debian-root.sh" enter "$root" bash -c 'cd /work/quillmere && make test-dev JOBS=2 && make package'

out=$source/build/debian-$release
rm -rf "$out"
mkdir -p "$out"
cp "$tree"/build/dev/quillmere_*.deb "$out/"
"$tools/check-deb-in-clean-root.sh" "$release" "$out"/quillmere_*.deb
