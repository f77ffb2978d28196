#!/usr/bin/env bash
# Installs the Debian packages Harvora needs to build, run and test. Skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git clang clang-format libx11-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcurl4-openssl-dev nlohmann-json3-dev libcli11-dev libfmt-dev libstb-dev libsndfile1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  librsvg2-bin xvfb x11-utils imagemagick
  fonts-comfortaa fonts-quicksand fonts-comic-neue fonts-noto-core fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is already installed"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
