#!/usr/bin/env bash
# The window started where there is no graphical session: a message in
# Chinese and English that points to velmora-query, and exit 1, instead of
# Qt's abort.
set -uo pipefail
program="$1"
err="$(mktemp)"
trap 'rm -f "$err"' EXIT
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >/dev/null 2>"$err"
code=$?
[ "$code" -eq 1 ] || { echo "exit $code, expected 1; standard error:" >&2; cat "$err" >&2; exit 1; }
for expected in "velmora：窗口需要图形桌面（X11 或 Wayland），这里没有。不用窗口时请用 velmora-query" \
    "velmora: the window needs a graphical session (X11 or Wayland) and none was found. Without one, use velmora-query"; do
  grep -qF "$expected" "$err" || { echo "missing: $expected; standard error:" >&2; cat "$err" >&2; exit 1; }
done
echo "no display: exit 1 with the message in Chinese and English"
