#!/usr/bin/env bash
# Configures and builds one preset: release (default), debug, asan, tsan or fuzz.
# NORVIK_JOBS caps the parallel compile jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
shift || true
cmake --preset "$preset" >/dev/null
cmake --build "build/$preset" -j "${NORVIK_JOBS:-$(nproc)}" "$@"
