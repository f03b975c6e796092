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
source "$(dirname "$0")/x_waits.sh"
work=$(mktemp -d)
trap 'stop_window_manager; rm -rf "$work"' EXIT
start_window_manager "$work"
failures=0

# Ends the program at PID: after SIGTERM, or at once with SIGKILL when it was told already and did not
# end (a window that no window manager maps leaves SDL waiting where no signal reaches the program).
end_program() {
  wait_until 20 "the program's end" program_ended "$1" || { kill -s KILL "$1" 2> /dev/null || true; }
}

# ending: "close", or a signal name. Expects the exit code given.
run_case() {
  local ending=$1 expected=$2
  SDL_AUDIODRIVER=dummy "$program" --window 640x480 > "$work/out.txt" 2> "$work/err.txt" &
  local pid=$!
  local window
  # N, then into the show, past the dialogue's fade: its picture is up.
  if ! window=$(show_window_with_keys) || ! xdotool key n ||
    ! wait_until 60 "the show's picture after N" window_shows_the_picture "$window"; then
    kill "$pid" 2> /dev/null || true
    end_program "$pid"
    wait "$pid" || true
    echo "FAIL $ending: the show did not get as far as its picture"; cat "$work/err.txt"; failures=$((failures + 1))
    return
  fi
  if [ "$ending" = close ]; then
    xdotool key alt+F4
  else
    kill -s "$ending" "$pid"
  fi
  local code=0 problems=""
  end_program "$pid"
  wait "$pid" || code=$?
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
[ "$failures" -eq 0 ]
