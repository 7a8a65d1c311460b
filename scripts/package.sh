#!/usr/bin/env bash
# Builds Release and packs the installed tree: a Debian package and a tarball in build/release/packages.
# The game, its assets (share/norvik), desktop entry and icon, and the engine's library, headers,
# CMake package and pkg-config file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh release
(cd build/release && cpack -G "DEB;TGZ")
ls -l build/release/packages/*.deb build/release/packages/*.tar.gz
