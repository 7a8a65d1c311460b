#!/usr/bin/env bash
# Packs the game tarball, unpacks it into a fresh prefix and runs the headless demo drive from an
# unrelated working directory with a private home: the game must find its assets from its own
# location and write nothing outside the user's data folder.
#   game_tarball.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1 work=$2
rm -rf "$work"
mkdir -p "$work/packages" "$work/prefix" "$work/home" "$work/cwd"
fail() { echo "game tarball: $*" >&2; exit 1; }

(cd "$build" && cpack -G TGZ -B "$work/packages" >/dev/null)
tarballs=("$work"/packages/*.tar.gz)
[ -f "${tarballs[0]}" ] || fail "cpack made no tarball"
tar -xzf "${tarballs[0]}" -C "$work/prefix" --strip-components=1
prefix=$work/prefix
for f in bin/norvik_game share/norvik/scenes/build.json share/applications/norvik.desktop \
  share/icons/hicolor/128x128/apps/norvik.png; do
  [ -e "$prefix/$f" ] || fail "$f is not in the tarball"
done
head -c 8 "$prefix/share/icons/hicolor/128x128/apps/norvik.png" | od -An -tx1 | grep -q "89 50 4e 47" ||
  fail "the icon is no PNG"

before=$(cd "$prefix" && find . | sort)
log=$work/demo.log
(cd "$work/cwd" && env -u NORVIK_ASSETS_DIR -u NORVIK_DATA_DIR -u LD_LIBRARY_PATH \
  HOME="$work/home" XDG_DATA_HOME="$work/home/data" "$prefix/bin/norvik_game" --headless --demo) >"$log" 2>&1 ||
  { cat "$log"; fail "the demo drive failed"; }
tail -n 3 "$log"
[ -z "$(ls -A "$work/cwd")" ] || fail "the game wrote into its working directory: $(ls -A "$work/cwd")"
[ "$before" = "$(cd "$prefix" && find . | sort)" ] || fail "the game changed its install prefix"
[ -d "$work/home/data/norvik" ] || fail "no data folder under XDG_DATA_HOME"
outside=$(cd "$work/home" && find . -mindepth 1 -not -path './data' -not -path './data/norvik' -not -path './data/norvik/*')
[ -z "$outside" ] || fail "the game wrote outside its data folder: $outside"
echo "game tarball: ok"
