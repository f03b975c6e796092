#!/usr/bin/env bash
# F12 in the live window under a virtual X server: one screenshot in the text-mode dialogue, one during
# the show; each must have the emulated screen's size and kind and show a picture, not black.
#   screenshots-under-x.sh VIRDANIX
set -euo pipefail
virdanix=$(realpath "${1:?usage: screenshots-under-x.sh VIRDANIX}")
# Leaks are left to the unit tests here too, as in live_window.sh: the libraries behind SDL keep memory
# until the process ends.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat > "$out/run.sh" <<INNER
#!/usr/bin/env bash
set -euo pipefail
cd "$out"
SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "$virdanix" --window 640x480 --shots shots > /dev/null 2> stderr.txt &
pid=\$!
window=\$(xdotool search --sync --name '^virdanix\$' | head -1)
xdotool windowfocus --sync "\$window"
sleep 1
xdotool key F12
sleep 1
xdotool key n
sleep 8  # the dialogue's fade to black and the show's fade-in
xdotool key F12
sleep 1
# Escape ends the show; a key now and then is not taken, so it is sent until the program has ended.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  kill -0 \$pid 2>/dev/null || break
  xdotool key Escape
  sleep 2
done
wait \$pid
INNER
chmod +x "$out/run.sh"
xvfb-run -a -s "-screen 0 1024x768x24" "$out/run.sh"
cat "$out/stderr.txt"

fail() { echo "FAIL: $*"; exit 1; }
check() {  # FILE WIDTH HEIGHT COLOUR-TYPE
  local file=$out/shots/$1
  [ -f "$file" ] || fail "no $1"
  local header
  header=$(od -An -tu1 -j16 -N10 "$file" | tr -s ' ')
  read -r w0 w1 w2 w3 h0 h1 h2 h3 depth colour <<<"$header"
  [ $((w2 * 256 + w3)) -eq "$2" ] && [ $((h2 * 256 + h3)) -eq "$3" ] || fail "$1 is not $2x$3"
  [ "$colour" -eq "$4" ] || fail "$1 has colour type $colour, not $4"
  local brightest
  brightest=$(pngtopnm "$file" | pamsumm -max -brief)
  [ "$brightest" -gt 0 ] || fail "$1 is black"
  grep -q "saved the screen as shots/$1" "$out/stderr.txt" || fail "stderr does not say where $1 went"
  echo "$1: ${2}x$3, colour type $colour, brightest value $brightest"
}
check virdanix-0001.png 720 400 2
check virdanix-0002.png 320 400 3
