#!/usr/bin/env bash
# Rebuilds every generated asset under assets/ from the content tools: the car skeleton, its binary
# resource, meshes, materials, prefabs and showroom list (cargen, parameters in
# tools/cargen/cars.json), the track scenes, terrains, textures and scenery (trackgen) and the
# sounds (soundgen). The output is deterministic; commit it so a clean checkout runs the game.
#   scripts/generate-content.sh [build-dir]     (default build/content)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/content}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j8 --target cargen trackgen soundgen
"$build/bin/cargen" --params tools/cargen/cars.json --out assets
"$build/bin/trackgen" --out assets
"$build/bin/soundgen" --out assets
