#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Quillmere need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

# Debian 13 renamed or folded a few packages: its clang is 19, and Qt's OpenGL development files
# are part of qt6-base-dev there.
. /etc/os-release
case "${VERSION_ID:-}" in
12) clang=14 ;;
*) clang=19 ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtqml-workerscript qml6-module-qttest qml6-module-qtqml
  libqt6quicktest6 qt6-qpa-plugins
  qcoro-qt6-dev
  libbenchmark-dev
  "clang-$clang" "libclang-rt-$clang-dev"
  tzdata
  # Typing Hangul through the real input methods, each in a private X and D-Bus session.
  xvfb xauth xdotool dbus dbus-x11 libglib2.0-bin
  ibus ibus-hangul fcitx5 fcitx5-hangul fcitx5-frontend-qt6
  # The installed program and its package: validators, the .deb's dependency list, X client calls.
  desktop-file-utils appstream dpkg-dev file python3 libx11-6
  # Qt 6.4's accessible interfaces for items, windows and popups, which the app's own extend.
  qt6-base-private-dev qt6-declarative-private-dev
  # Reading the program as a screen reader does: the accessibility bus and its Python bindings.
  at-spi2-core gir1.2-atspi-2.0 python3-gi
  # The desktop's own protocols: X11 (WM_CLASS, activation, startup notification) and Wayland (the
  # activation token a later start asks for, the typing tool's keyboard).
  libxcb1-dev libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev
  # The end-to-end checks under Wayland (a headless sway; pictures, clipboard) and under X11 with a
  # window manager (openbox), read with the desktop's own tools.
  qt6-wayland sway grim wl-clipboard openbox python3-xlib
)

if [ "${VERSION_ID:-}" = 12 ]; then
  # The Debian 13 suite runs in a root that mmdebstrap makes, and so do the clean roots where the
  # packages are installed.
  packages+=(libqt6opengl6-dev mmdebstrap)
fi

# Screenshots of the real window need an X server and a GL driver.
if [ "${1:-}" = "--screenshots" ]; then
  packages+=(xvfb xauth libgl1-mesa-dri imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "install-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get update -qq || ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "install-deps: could not install the packages above; install them by hand and run again" >&2
  exit 1
fi
