#!/usr/bin/env bash
# F12 in the live window under a virtual X server: one screenshot in the text-mode dialogue, one during
# the show; each must have the emulated screen's size and kind and show a picture, not black.
#   screenshots-under-x.sh VIRDANIX
set -euo pipefail
virdanix=$(realpath "${1:?usage: screenshots-under-x.sh VIRDANIX}")
# Leaks are left to the unit tests here too, as in live_window.sh: the libraries behind SDL keep memory
# until the process ends.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
if [ -z "${SCREENSHOTS_INNER:-}" ]; then
  SCREENSHOTS_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
source "$(dirname "$0")/x_waits.sh"
out=$(mktemp -d)
trap 'stop_window_manager; rm -rf "$out"' EXIT
start_window_manager "$out"
cd "$out"

fail() { echo "FAIL: $*"; cat stderr.txt; exit 1; }
said() { grep -q "$1" stderr.txt; }

SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "$virdanix" --window 640x480 --shots shots > /dev/null 2> stderr.txt &
pid=$!
window=$(show_window_with_keys) || fail "no window to press keys in"
xdotool key F12
wait_until 30 "the first screenshot" said "saved the screen as shots/virdanix-0001.png" || fail "F12 took no screenshot"
xdotool key n
# Past the dialogue's fade to black, into the show's picture.
wait_until 60 "the show's picture after N" window_shows_the_picture "$window" || fail "no show after N"
xdotool key F12
wait_until 30 "the second screenshot" said "saved the screen as shots/virdanix-0002.png" || fail "F12 took no screenshot"
# Escape ends the show once it reads the keyboard for it: until then, a press is not taken, so it is
# pressed again until the program has ended.
ended() { xdotool key Escape && wait_until 5 "the end after Escape" program_ended "$pid" 2> /dev/null; }
wait_until 60 "the end after Escape" ended || { kill -s KILL "$pid"; fail "Escape did not end the show"; }
wait "$pid" || fail "the show ended with exit code $?"
cat stderr.txt

check() {  # FILE WIDTH HEIGHT COLOUR-TYPE
  local file=shots/$1
  [ -f "$file" ] || fail "no $1"
  local header
  header=$(od -An -tu1 -j16 -N10 "$file" | tr -s ' ')
  read -r w0 w1 w2 w3 h0 h1 h2 h3 depth colour <<<"$header"
  [ $((w2 * 256 + w3)) -eq "$2" ] && [ $((h2 * 256 + h3)) -eq "$3" ] || fail "$1 is not $2x$3"
  [ "$colour" -eq "$4" ] || fail "$1 has colour type $colour, not $4"
  local brightest
  brightest=$(pngtopnm "$file" | pamsumm -max -brief)
  [ "$brightest" -gt 0 ] || fail "$1 is black"
  echo "$1: ${2}x$3, colour type $colour, brightest value $brightest"
}
check virdanix-0001.png 720 400 2
check virdanix-0002.png 320 400 3
