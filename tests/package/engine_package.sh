#!/usr/bin/env bash
# Installs the engine alone into a fresh prefix, checks the library's versioned name and SONAME,
# then builds the two example hosts against the prefix, once through find_package(Norvik) and once
# through pkg-config, and runs both builds.
#   engine_package.sh BUILD_DIR SOURCE_DIR WORK_DIR VERSION
set -euo pipefail
build=$1 src=$2 work=$3 version=$4
major=${version%%.*}
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
fail() { echo "engine package: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --component engine >/dev/null
lib=$(find "$prefix" -name "libnorvik_engine.so.$version" | head -n 1)
[ -n "$lib" ] || fail "no libnorvik_engine.so.$version under the prefix"
libdir=$(dirname "$lib")
soname=$(objdump -p "$lib" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = "libnorvik_engine.so.$major" ] || fail "SONAME is '$soname', not libnorvik_engine.so.$major"
[ -L "$libdir/libnorvik_engine.so.$major" ] && [ -L "$libdir/libnorvik_engine.so" ] ||
  fail "the SONAME and development links are missing"
[ -f "$prefix/include/norvik_engine.h" ] && [ -f "$prefix/include/norvik/norvik_version.h" ] ||
  fail "the public headers are missing"
skeleton=$src/assets/skeletons/car.json

echo "-- find_package(Norvik)"
cmake -S "$src/examples" -B "$work/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/host"
"$work/cmake/softbody_host" "$skeleton"

echo "-- pkg-config norvik-engine"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
[ "$(pkg-config --modversion norvik-engine)" = "$version" ] || fail "pkg-config reports another version"
read -r -a flags <<<"$(pkg-config --cflags --libs norvik-engine)"
mkdir -p "$work/pc"
cc -std=c11 -Wall -Wextra -Wpedantic -Werror "$src/examples/host.c" "${flags[@]}" -o "$work/pc/host"
c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror "$src/examples/softbody_host.cpp" "${flags[@]}" \
  -o "$work/pc/softbody_host"
export LD_LIBRARY_PATH
LD_LIBRARY_PATH=$(pkg-config --variable=libdir norvik-engine)
"$work/pc/host"
"$work/pc/softbody_host" "$skeleton"
echo "engine package: ok"
