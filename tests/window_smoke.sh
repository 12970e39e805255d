#!/usr/bin/env bash
# Starts the real program under Xvfb and waits for its window, by title:
#   window_smoke.sh PROGRAM TITLE
set -euo pipefail
program="$1"
title="$2"
# -noreset: an X server whose last client leaves resets, refusing whoever
# connects meanwhile; here that would be the program when the poll's
# xwininfo has just left, where a desktop always has clients.
exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c '
  "$0" & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  for _ in $(seq 100); do
    if xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\""; then
      echo "window shown: $1"
      exit 0
    fi
    kill -0 $pid 2>/dev/null || { echo "the program ended before showing its window" >&2; exit 1; }
    sleep 0.1
  done
  echo "no window titled $1 within 10 s" >&2
  exit 1
' "$program" "$title"
