#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Fast when everything is present: only missing packages reach apt-get.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libpcre2-dev libxxhash-dev libssl-dev libtag1-dev
  libespeak-ng-dev espeak-ng-data lame
  libudev-dev libblkid-dev udisks2 dbus-daemon dosfstools exfatprogs exfat-fuse ntfs-3g
  libfuse3-dev fuse3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  sox libsox-fmt-mp3
  poppler-utils lowdown groff
  xxhash time
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
