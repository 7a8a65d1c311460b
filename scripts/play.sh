#!/usr/bin/env bash
# Sets up a fresh machine, builds the game and runs it: in a window when a display is available,
# otherwise the headless demo drive. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
scripts/build.sh release

game=build/release/bin/norvik_game
if [ ! -x "$game" ]; then
  echo "play.sh: the game is not built yet; running the engine benchmarks instead"
  for b in build/release/bench/*/bench_*; do
    [ -x "$b" ] && "$b"
  done
  exit 0
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi
echo "play.sh: no display found; running the headless demo drive"
exec "$game" --headless --demo "$@"
