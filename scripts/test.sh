#!/usr/bin/env bash
# The whole test suite: installs what the machine lacks, then a Release build with every label
# (the `gl` label under a virtual screen, `install` packs and installs the engine and the game, the
# three-minute `soak`), the fuzz targets for a short budget, the address+undefined sanitizer build
# with the unit and scenario tests, and the concurrency tests under the thread sanitizer. The fuzz,
# address- and thread-sanitizer trees build only the targets their labels run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${NORVIK_JOBS:-$(nproc)}
passed=0
failed=0

run_ctest() { # preset, label regex, [runner...]
  local preset=$1 labels=$2
  shift 2
  local log
  log=$(mktemp)
  echo "== ctest $preset -L '$labels'"
  set +e
  "$@" ctest --test-dir "build/$preset" -L "$labels" -j "$jobs" --output-on-failure --no-tests=ignore | tee "$log"
  local rc=${PIPESTATUS[0]}
  set -e
  local total bad
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  bad=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
  total=${total:-0}
  bad=${bad:-0}
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  rm -f "$log"
  if [ "$rc" -ne 0 ] && [ "$bad" -eq 0 ]; then failed=$((failed + 1)); fi
}

scripts/build.sh release
# The soak runs for fixed wall-clock minutes on one core; it starts first (its COST) and the other
# tests share the remaining jobs meanwhile.
run_ctest release 'unit|scenario|install|soak'
if command -v xvfb-run >/dev/null; then
  run_ctest release 'gl' xvfb-run -a -s "-screen 0 1280x720x24"
fi

scripts/build.sh fuzz --target norvik_tests_fuzz
run_ctest fuzz 'fuzz'

scripts/build.sh asan --target norvik_tests_unit norvik_tests_scenario
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_ctest asan 'unit|scenario'

scripts/build.sh tsan --target norvik_tests_concurrency
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
run_ctest tsan 'concurrency'

echo "test.sh: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
