#!/usr/bin/env bash
# Installs the Debian packages Harvora needs to build, run and test. Skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git clang clang-format libx11-dev
  libsdl2-dev libsdl2-ttf-dev
  libcurl4-openssl-dev nlohmann-json3-dev libcli11-dev libfmt-dev libstb-dev libpng-dev libturbojpeg0-dev libsndfile1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  librsvg2-bin xvfb x11-utils imagemagick
  fonts-comfortaa fonts-quicksand fonts-comic-neue fonts-noto-core fonts-dejavu-core
  postgresql curl openssl
)
# Node.js comes with the machine (parse-server needs 20.19 or later); Debian's own is older.
command -v node >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every system package is already installed"
else
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The backend's Node packages, exactly as the lock file pins them (again only when it changed).
backend="$(cd "$(dirname "$0")/.." && pwd)/backend"
if ! node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a==20&&b>=19)?0:1)'; then
  echo "install-deps: Node.js $(node --version) is too old for the backend (parse-server needs 20.19 or later)" >&2
  exit 1
fi
if [ ! -f "$backend/node_modules/.package-lock.json" ] ||
   [ "$backend/package-lock.json" -nt "$backend/node_modules/.package-lock.json" ]; then
  echo "install-deps: npm ci in backend/"
  (cd "$backend" && npm ci --no-audit --no-fund --loglevel=error)
else
  echo "install-deps: the backend's Node packages are installed"
fi
