#!/usr/bin/env bash
# Installs the Debian packages VELUNTA builds and runs with. Idempotent: quiet when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  libsdl2-dev libsdl2-image-dev libfreetype-dev libx11-dev
  fonts-liberation2 fonts-dejavu-core
  libcairo2-dev libmpg123-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
  libcurl4-openssl-dev ca-certificates openssl curl
  nlohmann-json3-dev libcpp-httplib-dev libsqlite3-dev
  libespeak-ng-dev espeak-ng-data libmp3lame-dev
  libgtest-dev libgmock-dev libjpeg-dev libssl-dev zlib1g-dev
  zenity xdg-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
