#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build for a long budget and prints, per target, the
# executions and the coverage reached.
#   scripts/fuzz.sh [MINUTES]     (default 30 minutes per target; FUZZ_JOBS=N runs N at a time)
# Targets are the fuzz_* programs of build/fuzz. Target fuzz_GROUP_NAME seeds from
# fuzz/GROUP/corpus/NAME and uses fuzz/GROUP/NAME.dict when they exist; its corpus grows in
# build/fuzz/long/NAME and a crash is kept there as crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-30}
case $minutes in '' | *[!0-9]* | 0) echo "usage: scripts/fuzz.sh [MINUTES >= 1]" >&2; exit 2 ;; esac
parallel=${FUZZ_JOBS:-1}
seconds=${FUZZ_SECONDS:-$((minutes * 60))} # FUZZ_SECONDS: a shorter budget for trying the script
root=$PWD

scripts/build.sh fuzz
mapfile -t targets < <(find build/fuzz -type f -name 'fuzz_*' -perm -u+x | sort)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz.sh: no fuzz targets in build/fuzz" >&2
  exit 1
fi

run_one() { # target path
  local exe=$1 name group rest work log args=()
  name=$(basename "$exe")
  rest=${name#fuzz_}
  group=${rest%%_*}
  rest=${rest#*_}
  work=build/fuzz/long/$name
  log=$work.log
  mkdir -p "$work"
  if [ -d "fuzz/$group/corpus/$rest" ]; then cp -rn "fuzz/$group/corpus/$rest/." "$work/"; fi
  if [ -f "fuzz/$group/$rest.dict" ]; then args+=("-dict=$PWD/fuzz/$group/$rest.dict"); fi
  set +e
  (cd "$work" && "$root/$exe" -max_total_time="$seconds" -detect_leaks=1 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$root/$work/" "${args[@]}" .) >"$log" 2>&1
  local rc=$?
  set -e
  local execs cov ft
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  printf '%-28s %s  executions %-12s coverage %-6s features %-7s corpus %s\n' "$name" \
    "$([ $rc -eq 0 ] && echo ok || echo "FINDING (exit $rc, see $log)")" "${execs:-?}" "${cov:-?}" "${ft:-?}" \
    "$(find "$work" -maxdepth 1 -type f ! -name 'crash-*' ! -name 'leak-*' ! -name 'timeout-*' | wc -l)"
  return $rc
}

echo "fuzz.sh: ${#targets[@]} targets, $seconds s each, $parallel at a time"
status=0
pids=()
for exe in "${targets[@]}"; do
  run_one "$exe" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
