#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Safe to run again; needs root (or sudo).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git ca-certificates ccache lld
  # native libraries
  libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev
  libpulse-dev libx11-dev libxrandr-dev
  libboost1.81-dev nlohmann-json3-dev libssl-dev libbrotli-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev
  # windows resource check
  binutils-mingw-w64-x86-64
  # page build and tests
  chromium
  # headless display, sound server and their tools for tests
  xvfb xauth x11-utils xdotool imagemagick webkit2gtk-driver
  pulseaudio pulseaudio-utils espeak-ng sox
  dbus dbus-x11 gnome-keyring
  fonts-dejavu-core
)
if [ "${SKIP_APT_UPDATE:-}" != "1" ]; then $SUDO apt-get update -q; fi
$SUDO apt-get install -y -q --no-install-recommends "${PACKAGES[@]}"
# The machine image ships Node.js with npm; Debian's own packages serve elsewhere.
if ! command -v npm >/dev/null 2>&1; then
  $SUDO apt-get install -y -q --no-install-recommends nodejs npm
fi
