#!/usr/bin/env bash
# The man pages as man-db shows them: each declares its encoding on its first
# line, and renders with its Chinese in the bare POSIX locale (LANG and LC_*
# unset, asking man for UTF-8 output, as the pages advise) and under C.UTF-8,
# with no character that groff cannot draw. `man -l` reads the file itself,
# never a cached page.
set -euo pipefail
build_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
declaration='.\" -*- coding: UTF-8 -*-'

# page, then a Chinese text that its rendering must show.
check() {
  local page="$build_dir/packaging/$1.1.gz" expected="$2"
  [ "$(zcat "$page" | head -n 1)" = "$declaration" ] || {
    echo "$1.1: the first line does not declare the encoding: $(zcat "$page" | head -n 1)" >&2
    exit 1
  }
  local how
  for how in "-E UTF-8" "LC_ALL=C.UTF-8"; do
    local env_args=() man_args=()
    case "$how" in
      -E*) man_args=(-E UTF-8) ;;
      *) env_args=("$how") ;;
    esac
    env -i PATH="$PATH" MANWIDTH=100 MAN_DISABLE_SECCOMP=1 "${env_args[@]}" man "${man_args[@]}" -l "$page" \
      >"$work/out" 2>"$work/err" || { echo "$1.1 ($how): man failed: $(cat "$work/err")" >&2; exit 1; }
    if [ -s "$work/err" ]; then
      echo "$1.1 ($how): man warned: $(head -n 3 "$work/err")" >&2
      exit 1
    fi
    # Through a file: with pipefail, grep -q leaving early would fail col's write.
    col -b <"$work/out" >"$work/plain"
    grep -q "$expected" "$work/plain" || { echo "$1.1 ($how): no \"$expected\" in the page" >&2; exit 1; }
  done
}
check velmora-query "八字反查"
check velmora "命盘"
echo "both man pages declare UTF-8 and render their Chinese"
