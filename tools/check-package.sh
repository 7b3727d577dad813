#!/usr/bin/env bash
# Checks what Linux users get: the desktop entry and the AppStream metainfo pass their validators,
# and the .deb that `make package` builds holds exactly the installed layout, with a program that
# finds its App library through its run-path and dependencies on Debian's Qt packages.
#   tools/check-package.sh build-dir version     (version as the package names it: 1.0.1-3)
set -euo pipefail
build=$(cd "${1:?usage: check-package.sh build-dir version}" && pwd)
version=${2:?usage: check-package.sh build-dir version}
source=$(cd "$(dirname "$0")/.." && pwd)
id=org.quillmere.Quillmere

desktop-file-validate "$source/packaging/linux/$id.desktop"
appstreamcli validate --no-net "$source/packaging/linux/$id.metainfo.xml"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/*.deb)
dpkg -x "$deb" "$scratch/root"

expected="./usr/bin/quillmere
./usr/lib/quillmere/libApp.so
./usr/share/applications/$id.desktop
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/metainfo/$id.metainfo.xml
./usr/share/quillmere/fonts/NotoSansKR_400Regular.ttf
./usr/share/quillmere/fonts/NotoSansKR_500Medium.ttf"
actual=$(cd "$scratch/root" && find . -type f | sort)
if [ "$actual" != "$expected" ]; then
    echo "check-package: the package holds:" >&2
    echo "$actual" >&2
    exit 1
fi
runpath=$(readelf -d "$scratch/root/usr/bin/quillmere" | sed -n 's/.*RUNPATH.*\[\(.*\)\]/\1/p')
[ "$runpath" = '$ORIGIN/../lib/quillmere' ] || { echo "check-package: run-path is '$runpath'" >&2; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6quick6 libqt6qml6 qml6-module-qtquick-controls qt6-qpa-plugins qt6-wayland; do
    case ", $depends," in
    *", $package"[\ ,]*) ;;
    *) echo "check-package: no dependency on $package in: $depends" >&2; exit 1 ;;
    esac
done
# Tied to the exact Qt it was built against (packaging/CMakeLists.txt says why).
for module in base declarative; do
    case ", $depends," in
    *", qt6-$module-abi (= "*|*", qt6-$module-private-abi (= "*) ;;
    *) echo "check-package: no dependency on the Qt $module ABI in: $depends" >&2; exit 1 ;;
    esac
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "check-package: version $(dpkg-deb -f "$deb" Version)" >&2; exit 1; }
echo "check-package: $(basename "$deb") holds the installed layout"
