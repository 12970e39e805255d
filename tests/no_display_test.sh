#!/usr/bin/env bash
# The window started where it has nowhere to draw: no graphical session, an
# X display with no server behind it, a Wayland display with no compositor.
# Each time the same message in Chinese and English, naming velmora-query as
# it can be typed from where the window was started, and exit 1 instead of
# Qt's abort.
#   no_display_test.sh PROGRAM VELMORA_QUERY
set -uo pipefail
program="$(realpath "$1")"
query="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# An X display number with no server.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done

failed=0
# check WHAT FOLDER COMMAND_SHOWN ENV...: runs the program in FOLDER with
# the environment changes ENV, expecting exit 1 and the message.
check() {
  local what="$1" folder="$2" shown="$3"
  shift 3
  (cd "$folder" && timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    XDG_RUNTIME_DIR="$work" "$@" "$program" >/dev/null 2>"$work/err")
  local code=$?
  local expected
  expected="velmora：窗口需要图形桌面（X11 或 Wayland），这里没有或连不上。不用窗口时请用 $shown，例如 $shown 1985 2 23 15。
velmora: the window needs a graphical session (X11 or Wayland) and none was found or could be reached. Without one, use $shown, e.g. $shown 1985 2 23 15."
  if [ "$code" -ne 1 ] || [ "$(cat "$work/err")" != "$expected" ]; then
    echo "$what: exit $code, expected 1; standard error:" >&2
    cat "$work/err" >&2
    echo "expected:" >&2
    echo "$expected" >&2
    failed=1
  fi
}

# From the folder above the build tree, as scripts/run starts it, the path
# the shell can run from there; from elsewhere the whole path; the bare name
# when it is the velmora-query on PATH.
above_build="$(dirname "$(dirname "$(dirname "$query")")")"
check "no display" "$above_build" "${query#"$above_build"/}"
check "no display, another folder" "$work" "$query"
check "no display, on PATH" "$work" velmora-query PATH="$(dirname "$query"):$PATH"
check "an X display with no server" "$work" "$query" DISPLAY=":$display"
check "a Wayland display with no compositor" "$work" "$query" WAYLAND_DISPLAY=velmora-no-compositor
check "a Wayland session with neither" "$work" "$query" DISPLAY=":$display" WAYLAND_DISPLAY=velmora-no-compositor \
  XDG_SESSION_TYPE=wayland
[ "$failed" -eq 0 ] && echo "no display or none reachable: exit 1 with the message in Chinese and English"
exit "$failed"
