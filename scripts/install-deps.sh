#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run. Idempotent: packages
# already present are left alone. Works as root or through sudo.
set -euo pipefail

packages=(
  g++ cmake ninja-build
  nlohmann-json3-dev libcereal-dev libconcurrentqueue-dev
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libimgui-dev libopenal-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  pngquant python3 # scripts/gallery.sh: palette PNGs small enough to commit; the scene patch
  clang libclang-rt-14-dev clang-format
  ccache
  python3 python3-matplotlib
  pkgconf dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
