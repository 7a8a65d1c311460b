#!/usr/bin/env bash
# Regenerates the screenshots under docs/gallery/: the game runs windowed on a virtual screen
# (xvfb-run, 1280x720), plays a scripted input timeline and saves one PNG per shot. Each shot uses
# a fresh data folder, so the garage opens with the consent panel (the scripts press Decline).
#   scripts/gallery.sh [build-dir] [shot...]     (default build/release, every shot)
# Shots: showroom_hatch showroom_rally proving_ground hills crash_yard on_roof crash_dent.
# The game steps in real time, so timelines leave room for slower and faster machines.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
shift || true
game="$build/bin/norvik_game"
if [ ! -x "$game" ]; then
  echo "gallery.sh: $game not found: run scripts/build.sh release first" >&2
  exit 1
fi
for tool in xvfb-run python3 pngquant; do
  command -v "$tool" >/dev/null || { echo "gallery.sh: $tool is needed (scripts/install-deps.sh)" >&2; exit 1; }
done
out=docs/gallery
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

decline='{"frame": 5, "pointer": [{"action": "down", "target": "PrivacyCanvas/DataCollectionPermission/Decline"}]},
 {"frame": 6, "pointer": [{"action": "up", "target": "PrivacyCanvas/DataCollectionPermission/Decline"}]}'

# shot NAME SCENE FRAME CAR INPUT [ASSETS]: CAR is the showroom index stored as the last choice.
shot() {
  local name="$1" scene="$2" frame="$3" car="$4" input="$5" assets="${6:-assets}"
  local data="$work/$name"
  mkdir -p "$data"
  printf '{"int": {"LAST_SELECTED_CAR": %d}, "float": {}}\n' "$car" >"$data/preferences.json"
  printf '{"steps": [%s]}\n' "$input" >"$data/input.json"
  echo "gallery.sh: $name (scene $scene, frame $frame)"
  xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene "$scene" --assets "$assets" \
    --data-dir "$data" --input "$data/input.json" --screenshot "$out/$name.png" \
    --screenshot-frame "$frame" --frames "$((frame + 1))" >"$data/log.txt" 2>&1 ||
    { cat "$data/log.txt" >&2; echo "gallery.sh: $name failed" >&2; return 1; }
  # A 256-colour palette keeps each picture small enough to commit (textured ground compresses badly).
  pngquant --quality 70-95 --speed 1 --force --output "$out/$name.png" "$out/$name.png"
}

# The proving ground with the car dropped on its roof: a copy of the assets whose track scene
# spawns the player's car upside down, half a metre up.
upside_down_assets() {
  local copy="$work/assets_on_roof"
  cp -r assets "$copy"
  python3 - "$copy/scenes/proving_ground.json" <<'EOF'
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
for node in scene["nodes"]:
    if node.get("name") == "Car":
        node["position"][1] += 1.9
        node["rotation"] = {"euler": [0.0, 30.0, 180.0]}
json.dump(scene, open(path, "w"), indent=2)
EOF
  echo "$copy"
}

want() { [ "${#shots[@]}" -eq 0 ] || [[ " ${shots[*]} " == *" $1 "* ]]; }
shots=("$@")

# Early, while the turntable still shows the three-quarter front view.
want showroom_hatch && shot showroom_hatch 0 30 0 "$decline"
want showroom_rally && shot showroom_rally 0 35 0 "$decline,
 {\"frame\": 10, \"pointer\": [{\"action\": \"down\", \"target\": \"Garage/ShowroomCanvas/Next\"}]},
 {\"frame\": 11, \"pointer\": [{\"action\": \"up\", \"target\": \"Garage/ShowroomCanvas/Next\"}]}"
want proving_ground && shot proving_ground 1 120 0 '{"frame": 1, "axes": {}}'
# The hills reached through the garage: Decline, the rally car, Play, the second track, Start.
tap() { printf '{"frame": %d, "pointer": [{"action": "down", "target": "%s"}]},\n {"frame": %d, "pointer": [{"action": "up", "target": "%s"}]}' "$1" "$2" "$(($1 + 1))" "$2"; }
want hills && shot hills 0 150 0 "$decline,
 $(tap 10 Garage/ShowroomCanvas/Next),
 $(tap 15 MenuCanvas/Play),
 $(tap 20 MenuCanvas/TrackSelection/Track2),
 $(tap 25 MenuCanvas/TrackSelection/Start)"
want crash_yard && shot crash_yard 3 120 0 '{"frame": 1, "axes": {}}'
want on_roof && shot on_roof 1 200 1 '{"frame": 1, "axes": {}}' "$(upside_down_assets)"
# Full throttle down the crash yard's start straight into what stands on it, a few metres back
# in reverse, then the damage view (C) looks down on the dented side. Throttle is held long enough
# for a machine drawing 60 frames a second.
want crash_dent && shot crash_dent 3 1400 0 '{"frame": 20, "axes": {"Vertical": 1}},
 {"frame": 1050, "axes": {"Vertical": 0}},
 {"frame": 1080, "axes": {"Vertical": -1}},
 {"frame": 1250, "axes": {"Vertical": 0}},
 {"frame": 1270, "press": ["C"]}'
ls -l "$out"/*.png
