#!/usr/bin/env bash
# A .deb as a user of its release meets it: installed with apt into a clean root of that release
# (made once by tools/debian-root.sh, copied afresh for each run), with nothing but what the
# package depends on; then the installed program is driven as on the build machine
# (tools/check-installed-program.sh and the accessibility walk without an input method), from the
# host's private X and D-Bus session, the program itself running inside the root.
#   tools/check-deb-in-clean-root.sh RELEASE path/to/quillmere_*.deb
set -euo pipefail
release=${1:?usage: check-deb-in-clean-root.sh RELEASE deb}
deb=$(realpath "${2:?usage: check-deb-in-clean-root.sh RELEASE deb}")
tools=$(cd "$(dirname "$0")" && pwd)

base=$("$tools/debian-root.sh" make clean "$release")
scratch=$(mktemp -d /var/tmp/quillmere-clean-root.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
cp -a "$base" "$root"
cp "$deb" "$root/tmp/"

# The packages apt fetches are kept for the next run.
archives=$(dirname "$base")/apt-archives-$release
mkdir -p "$archives/partial"
export QUILLMERE_ROOT_BINDS="$archives:/var/cache/apt/archives"
echo "check-deb: installing $(basename "$deb") in a clean Debian $release root"
"$tools/debian-root.sh" enter "$root" bash -c '
    set -e
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "/tmp/$1" >/dev/null
' - "$(basename "$deb")"

failures=0
# Nothing of a build came along: no compiler, no CMake, no Qt development files.
built=$("$tools/debian-root.sh" enter "$root" dpkg-query -W -f='${Package} ${Status}\n' |
    awk '$NF == "installed" && ($1 ~ /-dev$/ || $1 ~ /^(g\+\+|gcc|cmake|clang)(-[0-9]+)?$/) {print $1}')
if [ -n "$built" ]; then
    echo "FAIL: the package pulled in build packages: $built" >&2
    failures=$((failures + 1))
fi
# It is tied to the Qt it was built against.
depends=$("$tools/debian-root.sh" enter "$root" dpkg-query -W -f='${Depends}' quillmere)
provides=$("$tools/debian-root.sh" enter "$root" dpkg-query -W -f='${Provides}\n' 'libqt6*' | tr ',' '\n')
for module in base declarative; do
    abi=$(printf '%s\n' "$provides" | grep -Eo "qt6-$module(-private)?-abi \(= [^)]+\)" | head -n 1)
    case ", $depends," in
    *", $abi,"*) [ -n "$abi" ] && echo "PASS: depends on $abi" ;;
    *) echo "FAIL: no dependency on what the installed Qt provides ($abi) in: $depends" >&2
       failures=$((failures + 1)) ;;
    esac
done

export QUILLMERE_ROOT_BINDS="/tmp:/tmp"
"$tools/check-installed-program.sh" --root "$root" || failures=$((failures + 1))
"$tools/check-accessibility.sh" --root "$root" none || failures=$((failures + 1))
[ "$failures" -eq 0 ] || { echo "check-deb: $failures checks failed on Debian $release" >&2; exit 1; }
echo "check-deb: $(basename "$deb") installs and runs on a clean Debian $release"
