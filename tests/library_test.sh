#!/usr/bin/env bash
# Installs the library (the component "dev") into a temporary prefix and
# builds the example programs in docs/example against it twice, through the
# CMake package and through pkg-config: four_pillars prints the four pillars
# of 1985-02-23 15:00; chart_library saves that birth in a new chart library
# and finds it by its day pillar.
set -euo pipefail
build_dir="$(realpath "$1")"
source_dir="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
expected="乙丑 戊寅 癸巳 庚申"
expected_saved="张三 $expected"

cmake --install "$build_dir" --component dev --prefix "$prefix" >/dev/null
for file in velmora.h query.h request.h value.h facts.h error.h version.h chart_store.h library_glue.h; do
  [ -f "$prefix/include/velmora/$file" ] || { echo "not installed: include/velmora/$file" >&2; exit 1; }
done
# The installed headers state the version the project declares.
declared="$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"
stated="$(sed -n 's/^#define VELMORA_VERSION_\(MAJOR\|MINOR\|PATCH\) //p' "$prefix/include/velmora/version.h" | paste -sd.)"
[ "$stated" = "$declared" ] || { echo "version.h states $stated, the project $declared" >&2; exit 1; }

cmake -S "$source_dir/docs/example" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
actual="$("$work/cmake/four_pillars")"
[ "$actual" = "$expected" ] || { echo "through the CMake package: $actual" >&2; exit 1; }
actual="$("$work/cmake/chart_library" "$work/cmake.db")"
[ "$actual" = "$expected_saved" ] || { echo "the chart library through the CMake package: $actual" >&2; exit 1; }

pc="$(find "$prefix" -name velmora.pc)"
[ -n "$pc" ] || { echo "no velmora.pc installed" >&2; exit 1; }
# Plain pkg-config, nothing redefined: the file finds the prefix from where
# it lies, whatever prefix the build was configured for.
flags="$(PKG_CONFIG_PATH="$(dirname "$pc")" pkg-config --cflags --libs velmora)"
# shellcheck disable=SC2086
c++ -std=c++20 -o "$work/four_pillars" "$source_dir/docs/example/four_pillars.cpp" $flags
actual="$("$work/four_pillars")"
[ "$actual" = "$expected" ] || { echo "through pkg-config: $actual" >&2; exit 1; }
flags="$(PKG_CONFIG_PATH="$(dirname "$pc")" pkg-config --cflags --libs velmora-store)"
# shellcheck disable=SC2086
c++ -std=c++20 -o "$work/chart_library" "$source_dir/docs/example/chart_library.cpp" $flags
actual="$("$work/chart_library" "$work/pkg-config.db")"
[ "$actual" = "$expected_saved" ] || { echo "the chart library through pkg-config: $actual" >&2; exit 1; }
# Moved elsewhere as a whole, the install still builds.
mv "$prefix" "$work/moved"
pc="$(find "$work/moved" -name velmora.pc)"
flags="$(PKG_CONFIG_PATH="$(dirname "$pc")" pkg-config --cflags --libs velmora)"
case "$flags" in
  *"$work/moved/"*) ;;
  *) echo "pkg-config flags of the moved install do not point into it: $flags" >&2; exit 1 ;;
esac
# shellcheck disable=SC2086
c++ -std=c++20 -o "$work/four_pillars_moved" "$source_dir/docs/example/four_pillars.cpp" $flags
actual="$("$work/four_pillars_moved")"
[ "$actual" = "$expected" ] || { echo "through pkg-config, moved: $actual" >&2; exit 1; }
echo "the examples build and run against the installed library"
