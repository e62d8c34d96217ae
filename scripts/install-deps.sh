#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Idempotent: it says nothing and changes nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format clang clang-tidy lld
  libsdl2-dev libgl1-mesa-dri libegl-mesa0 xvfb xauth libx11-dev libxcomposite-dev
  libsqlite3-dev zlib1g-dev libssl-dev
  libcurl4-openssl-dev libcpp-httplib-dev
  nlohmann-json3-dev libpugixml-dev libstb-dev libfreetype-dev libpng-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libjs-leaflet libjs-spin.js
  fonts-dejavu-core fonts-liberation fonts-material-design-icons-iconfont
  libgtest-dev libgmock-dev libbenchmark-dev
  libhowardhinnant-date-dev libcli11-dev
  libglib2.0-dev desktop-file-utils appstream dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another apt (an unattended upgrade, a second build) may hold the lock: wait for it up to
# ten minutes instead of failing at once. apt's own progress stays on the terminal.
apt_wait=(-o DPkg::Lock::Timeout=600)
$SUDO apt-get "${apt_wait[@]}" update
$SUDO apt-get "${apt_wait[@]}" install -y --no-install-recommends "${missing[@]}"
