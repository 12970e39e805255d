#!/usr/bin/env bash
# Installs the library (the component "dev") into a temporary prefix and
# builds the example program in docs/example against it twice, through the
# CMake package and through pkg-config; each prints the four pillars of
# 1985-02-23 15:00.
set -euo pipefail
build_dir="$(realpath "$1")"
source_dir="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
expected="乙丑 戊寅 癸巳 庚申"

cmake --install "$build_dir" --component dev --prefix "$prefix" >/dev/null
for file in include/velmora/velmora.h include/velmora/query.h include/velmora/request.h include/velmora/value.h; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done

cmake -S "$source_dir/docs/example" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
actual="$("$work/cmake/four_pillars")"
[ "$actual" = "$expected" ] || { echo "through the CMake package: $actual" >&2; exit 1; }

pc="$(find "$prefix" -name velmora.pc)"
[ -n "$pc" ] || { echo "no velmora.pc installed" >&2; exit 1; }
# The file names the prefix it was configured for; read it from where it lies.
flags="$(PKG_CONFIG_PATH="$(dirname "$pc")" pkg-config --define-variable=prefix="$prefix" --cflags --libs velmora)"
# shellcheck disable=SC2086
c++ -std=c++20 -o "$work/four_pillars" "$source_dir/docs/example/four_pillars.cpp" $flags
actual="$("$work/four_pillars")"
[ "$actual" = "$expected" ] || { echo "through pkg-config: $actual" >&2; exit 1; }
echo "the example builds and runs against the installed library"
