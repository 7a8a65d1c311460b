#!/usr/bin/env bash
# Soak: drives the headless game for MINUTES of wall-clock time through a repeating cycle of
# driving, steering hard, slow motion on and off, crashes, resets, and a trip to the garage and
# on to the next track; samples the game's resident memory and reads every telemetry line for
# values that are not finite.
#   scripts/soak.sh MINUTES [GAME]   (GAME: the game executable, default build/release/bin/norvik_game,
#                                     built when missing)
# Writes into build/soak/ (or $SOAK_DIR/soak/): input.json (the script), memory.csv (seconds,
# resident kB), stderr.log.
# Fails when the game fails, when a telemetry value is not finite, or when the resident memory
# grows by more than SOAK_GROWTH_MB (default 64) from the end of the first cycle to the end.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-}
case $minutes in '' | *[!0-9]* | 0) echo "usage: scripts/soak.sh MINUTES [GAME]" >&2; exit 2 ;; esac
game=${2:-build/release/bin/norvik_game}
growthLimitMb=${SOAK_GROWTH_MB:-64}
if [ ! -x "$game" ]; then scripts/build.sh release; fi
out=${SOAK_DIR:-build}/soak
rm -rf "$out"
mkdir -p "$out"
seconds=$((minutes * 60))
cycle=2400 # frames of one cycle: 40 s of game time

write_script() { # cycles
  python3 - "$1" "$cycle" >"$out/input.json" <<'PY'
import json, sys
cycles, length = int(sys.argv[1]), int(sys.argv[2])
steps = []
def at(frame, **step):
    steps.append(dict(frame=frame, **step))
def tap(frame, target):
    at(frame, pointer=[{"action": "down", "id": 0, "target": target}])
    at(frame + 1, pointer=[{"action": "up", "id": 0, "target": target}])
for k in range(cycles):
    f = 1 + k * length
    at(f, axes={"Vertical": 1.0, "Horizontal": 0.0})        # away from the spawn, flat out
    at(f + 600, axes={"Vertical": 1.0, "Horizontal": 0.5})  # a long bend
    at(f + 720, axes={"Vertical": 1.0, "Horizontal": 0.0})
    tap(f + 900, "HUD/TimeControl")                          # slow motion on ...
    tap(f + 1000, "HUD/TimeControl")                         # ... and off; on into whatever is ahead
    at(f + 1600, press=["R"])                                # reset
    at(f + 1700, axes={"Vertical": 1.0, "Horizontal": 1.0})  # full lock at full throttle
    at(f + 2000, press=["R"], axes={"Vertical": 0.0, "Horizontal": 0.0})
    tap(f + 2100, "HUD/Garage")                              # to the menu ...
    if k == 0:
        tap(f + 2160, "PrivacyCanvas/DataCollectionPermission/Decline")
    tap(f + 2180, "MenuCanvas/Play")                         # ... and on to the next track
    tap(f + 2200, "MenuCanvas/TrackSelection/Track%d" % ((k + 1) % 3 + 1))
    tap(f + 2220, "MenuCanvas/TrackSelection/Start")
json.dump({"steps": steps}, sys.stdout, indent=1)
PY
}

# A short run first, to size the frames to the wall-clock budget on this machine.
write_script 1
start=$(date +%s.%N)
"$game" --headless --scene 1 --frames "$cycle" --input "$out/input.json" --data-dir "$out/data" \
  >/dev/null 2>"$out/stderr.log" || { echo "soak: the sizing run failed:" >&2; cat "$out/stderr.log" >&2; exit 1; }
elapsed=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
frames=$(awk -v c="$cycle" -v s="$seconds" -v e="$elapsed" 'BEGIN { printf "%d", c * s / e }')
frames=$((frames > cycle ? frames : cycle))
cycles=$((frames / cycle + 1))
write_script "$cycles"
rm -rf "$out/data"
echo "soak: $minutes min, about $frames frames ($cycles cycles of $cycle; $(awk -v c="$cycle" -v e="$elapsed" 'BEGIN { printf "%d", c / e }') frames/s)"

fifo=$out/telemetry.fifo
mkfifo "$fifo"
# Every telemetry field must be a finite number (or empty); the "finite" column says whether every
# node of the car was.
awk -F, 'NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "finite") col = i; next }
         { ++rows; last = $1; for (i = 1; i <= NF; ++i) if ($i ~ /[nN][aA][nN]|[iI][nN][fF]/) { ++bad; if (!first) first = NR }
           if (col && $col != "" && $col != 1) { ++dead; if (!firstDead) firstDead = $1 } }
         END { printf "%d %d %d %d %d %d\n", rows, bad, dead, first, firstDead, last }' "$fifo" >"$out/telemetry.txt" &
checker=$!
"$game" --headless --scene 1 --frames "$frames" --input "$out/input.json" --telemetry "$fifo" \
  --data-dir "$out/data" >/dev/null 2>"$out/stderr.log" &
pid=$!
t0=$(date +%s)
# The frame count was sized on a machine that may since have got busier (other tests share the
# cores): at the budget the run is stopped, and what it wrote until then is judged as usual.
deadline=$((t0 + seconds))
stopped=0
echo "seconds,rss_kb" >"$out/memory.csv"
while kill -0 "$pid" 2>/dev/null; do
  rss=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$rss" ] && echo "$(($(date +%s) - t0)),$rss" >>"$out/memory.csv"
  if [ "$(date +%s)" -ge "$deadline" ]; then
    stopped=1
    kill -TERM "$pid" 2>/dev/null || true
    break
  fi
  sleep 5
done
set +e
wait "$pid"
status=$?
if [ "$stopped" -eq 1 ] && [ "$status" -eq 143 ]; then
  echo "soak: stopped at the time budget"
  status=0
fi
wait "$checker"
set -e
rm -f "$fifo"

read -r rows bad dead firstBad firstDead lastFrame <"$out/telemetry.txt"
runSeconds=$(($(date +%s) - t0))
# Memory from the end of the first cycle on (the first loads fill caches once).
# The first cycle's share of the run, from the frames it got through (a stopped run did fewer).
firstCycle=$((runSeconds * cycle / (lastFrame > cycle ? lastFrame : cycle)))
warm=$(awk -F, -v after="$firstCycle" 'NR > 1 && $1 >= after { print $2; exit }' "$out/memory.csv")
warm=${warm:-$(sed -n 2p "$out/memory.csv" | cut -d, -f2)}
last=$(tail -n 1 "$out/memory.csv" | cut -d, -f2)
peak=$(awk -F, 'NR > 1 && $2 > m { m = $2 } END { print m + 0 }' "$out/memory.csv")
growth=$(((last - warm) / 1024))
echo "soak: ran $runSeconds s, exit status $status; telemetry rows $rows, non-finite values $bad, rows with a non-finite node $dead"
echo "soak: resident memory after the first cycle $((warm / 1024)) MB, at the end $((last / 1024)) MB, peak $((peak / 1024)) MB (growth $growth MB; memory.csv every 5 s)"
failed=0
if [ "$status" -ne 0 ]; then echo "soak: the game failed:" >&2; tail -n 20 "$out/stderr.log" >&2; failed=1; fi
if [ "$bad" -ne 0 ]; then echo "soak: non-finite telemetry, first on line $firstBad" >&2; failed=1; fi
if [ "$dead" -ne 0 ]; then echo "soak: a car had non-finite nodes, first at frame $firstDead" >&2; failed=1; fi
if [ "$rows" -eq 0 ]; then echo "soak: no telemetry was written" >&2; failed=1; fi
if [ "$growth" -gt "$growthLimitMb" ]; then echo "soak: memory grew by $growth MB (limit $growthLimitMb)" >&2; failed=1; fi
[ "$failed" -eq 0 ] && echo "soak: passed"
exit "$failed"
