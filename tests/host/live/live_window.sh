#!/usr/bin/env bash
# The live show under a virtual X server with a window manager, ended the ways a user ends it: the
# window closed by the window manager (Alt+F4), SIGTERM and SIGHUP. Each time the end screen is
# written, as after Escape, and the exit code is the program's own or that of the signal.
#   live_window.sh VIRDANIX
set -euo pipefail
program=${1:?usage: live_window.sh VIRDANIX}
# In a sanitizer build, memory errors count; leaks are left to the unit tests: the system libraries
# behind SDL (D-Bus, the GL driver) keep memory until the process ends, from code built without frame
# pointers, so their allocations cannot be told apart from the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
if [ -z "${LIVE_WINDOW_INNER:-}" ]; then
  LIVE_WINDOW_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
openbox > /dev/null 2>&1 &
trap 'kill $! 2> /dev/null || true' EXIT
sleep 1
work=$(mktemp -d)
failures=0

# ending: "close", or a signal name. Expects the exit code given.
run_case() {
  local ending=$1 expected=$2
  SDL_AUDIODRIVER=dummy "$program" --window 640x480 > "$work/out.txt" 2> "$work/err.txt" &
  local pid=$!
  local window
  window=$(xdotool search --sync --name '^virdanix$' | head -1)
  xdotool windowfocus --sync "$window"
  sleep 1
  xdotool key n
  sleep 5  # into the show, past the dialogue's fade
  if [ "$ending" = close ]; then
    xdotool key alt+F4
  else
    kill -s "$ending" "$pid"
  fi
  local code=0
  timeout 20 tail --pid="$pid" -f /dev/null || true
  wait "$pid" || code=$?
  local problems=""
  [ "$code" -eq "$expected" ] || problems+=" exit code $code, expected $expected;"
  grep -q '╔═' "$work/out.txt" || problems+=" no end screen;"
  ! grep -q 'Y/N' "$work/out.txt" || problems+=" the dialogue instead of the end screen;"
  ! grep -q $'\x1b' "$work/out.txt" || problems+=" colour codes written to a file;"
  if [ -n "$problems" ]; then
    echo "FAIL $ending:$problems"; cat "$work/err.txt"; failures=$((failures + 1))
  else
    echo "ok   $ending: exit code $code, end screen written"
  fi
}

run_case close 0
run_case TERM 143
run_case HUP 129
rm -rf "$work"
[ "$failures" -eq 0 ]
