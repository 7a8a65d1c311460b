#!/usr/bin/env bash
# Regenerates the screenshots under docs/gallery/: the game runs windowed on a virtual screen
# (xvfb-run, 1280x720), plays a scripted input timeline and saves one PNG per shot. Each shot uses
# a fresh data folder, so the garage opens with the consent panel (the scripts press Decline).
#   scripts/gallery.sh [build-dir] [shot...]     (default build/release, every shot)
# Shots: showroom_hatch showroom_rally proving_ground hills crash_yard on_roof crash_dent traffic
# pile_up overlay.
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

# shot NAME SCENE FRAME CAR INPUT [ASSETS] [PREFS]: CAR is the showroom index stored as the last
# choice; PREFS adds stored integer preferences ('"TRAFFIC_COUNT": 8').
shot() {
  local name="$1" scene="$2" frame="$3" car="$4" input="$5" assets="${6:-assets}" prefs="${7:-}"
  local data="$work/$name"
  mkdir -p "$data"
  printf '{"int": {"LAST_SELECTED_CAR": %d%s}, "float": {}}\n' "$car" "${prefs:+, $prefs}" >"$data/preferences.json"
  printf '{"steps": [%s]}\n' "$input" >"$data/input.json"
  echo "gallery.sh: $name (scene $scene, frame $frame)"
  xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene "$scene" --assets "$assets" \
    --data-dir "$data" --input "$data/input.json" --screenshot "$out/$name.png" \
    --screenshot-frame "$frame" --frames "$((frame + 1))" >"$data/log.txt" 2>&1 ||
    { cat "$data/log.txt" >&2; echo "gallery.sh: $name failed" >&2; return 1; }
  # A 256-colour palette keeps each picture small enough to commit (textured ground compresses badly).
  pngquant --quality 70-95 --speed 1 --force --output "$out/$name.png" "$out/$name.png"
}

# edited_assets NAME SCENE: a copy of the assets whose scenes/SCENE the Python script on standard
# input rewrites (it gets the scene's path as its argument); prints the copy's folder.
edited_assets() {
  local copy="$work/assets_$1"
  cp -r assets "$copy"
  python3 - "$copy/scenes/$2" >&2
  echo "$copy"
}

# The proving ground with the car dropped on its roof: a copy of the assets whose track scene
# spawns the player's car upside down, half a metre up.
upside_down_assets() {
  edited_assets on_roof proving_ground.json <<'EOF'
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
for node in scene["nodes"]:
    if node.get("name") == "Car":
        node["position"][1] += 1.9
        node["rotation"] = {"euler": [0.0, 30.0, 180.0]}
json.dump(scene, open(path, "w"), indent=2)
EOF
}

# The crash yard with the player's car lined up behind the row of three parked cars beside the
# start straight, so that full throttle shunts them into one another.
pile_up_assets() {
  edited_assets pile_up crash_yard.json <<'EOF'
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
for node in scene["nodes"]:
    if node.get("name") == "Car":
        node["position"] = [10.5, 0.0, -62.0]
json.dump(scene, open(path, "w"), indent=2)
EOF
}

# The hills with the player's car a few metres behind the first traffic car and two more traffic
# cars moved up just ahead of it, so that the picture catches a queue before it spreads out.
traffic_assets() {
  edited_assets traffic hills.json <<'EOF'
import json, math, sys
path = sys.argv[1]
scene = json.load(open(path))
nodes = {node.get("name"): node for node in scene["nodes"]}
lead = nodes["TrafficCar0"]
x, y, z = lead["position"]
yaw = lead["rotation"]["euler"][1]
ahead = (math.sin(math.radians(yaw)), math.cos(math.radians(yaw)))
# Dropped from a metre up: the road climbs or falls a little over these distances.
for name, metres in (("Car", -14.0), ("TrafficCar1", 14.0), ("TrafficCar2", 28.0)):
    node = nodes[name]
    node["position"] = [x + ahead[0] * metres, y + 1.0, z + ahead[1] * metres]
    node["rotation"] = {"euler": [0.0, yaw, 0.0]}
json.dump(scene, open(path, "w"), indent=2)
EOF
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
# Three of the eight traffic cars setting off up the hills road ahead of the player's car.
want traffic && shot traffic 2 90 0 '{"frame": 1, "axes": {}}' "$(traffic_assets)" '"TRAFFIC_COUNT": 8'
# Full throttle into the row of parked cars, off the pedal while the chain comes to rest, then the
# damage view (C) looks at the crumpled nose and the car it shunted.
want pile_up && shot pile_up 3 520 0 '{"frame": 20, "axes": {"Vertical": 1}},
 {"frame": 400, "axes": {"Vertical": 0}},
 {"frame": 420, "press": ["C"]}' "$(pile_up_assets)"
# The telemetry overlay over a drive on the proving ground: throttle, a bend, a hard stop with the
# anti-lock at work, and off again.
want overlay && shot overlay 1 300 0 '{"frame": 20, "axes": {"Vertical": 1}},
 {"frame": 150, "axes": {"Vertical": 1, "Horizontal": 0.5}},
 {"frame": 200, "axes": {"Vertical": -1, "Horizontal": 0}},
 {"frame": 240, "axes": {"Vertical": 1, "Horizontal": -0.6}}' assets '"SHOW_TELEMETRY_OVERLAY": 1'
ls -l "$out"/*.png
