#!/usr/bin/env bash
# What the live window costs while its screen stands still against while the show runs, under a
# virtual X server: virdanix in a 640x480 window; its CPU time over SECONDS (default 15) at the sound
# card's question, which only the cursor's blinking changes, then over SECONDS of the show after N.
#   bench/live/screen-cpu.sh BUILD_DIR [SECONDS] [RENDERERS] [PHASES]
# RENDERERS: SDL render drivers separated by commas (default "default,software"); "default" sets
# nothing and the program chooses as it does for a user. PHASES: "question", "show" or both (default
# "question,show"). Each line gives the program's share of one core and the X server's (it does the
# presenting's copies). Exits 1 when the question, still but for the cursor's blinking, costs as much
# as the show or more than 3% of a core, on any renderer: the cost left there is the program's own
# waiting for the key and the blinking, each a fraction of what drawing every retrace cost.
# Needs xvfb and xdotool (scripts/deps.sh installs them).
set -euo pipefail
build=$(realpath "${1:?usage: screen-cpu.sh BUILD_DIR [SECONDS] [RENDERERS] [PHASES]}")
seconds=${2:-15}
renderers=${3:-default,software}
phases=${4:-question,show}
if [ -z "${SCREEN_CPU_INNER:-}" ]; then
  SCREEN_CPU_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$seconds" "$renderers" "$phases"
fi
xserver=$(pgrep -n -x Xvfb)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Prints "PROGRAM% SERVER%" over the seconds asked.
measure() {
  local pid=$1 p0 x0 s0 p1 x1 s1
  p0=$(ticks "$pid"); x0=$(ticks "$xserver"); s0=$(date +%s.%N)
  sleep "$seconds"
  p1=$(ticks "$pid"); x1=$(ticks "$xserver"); s1=$(date +%s.%N)
  awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v hz="$(getconf CLK_TCK)" -v t0="$s0" -v t1="$s1" \
    'BEGIN { printf "%.1f %.1f\n", p / hz / (t1 - t0) * 100, x / hz / (t1 - t0) * 100 }'
}

out=$(mktemp -d)
failed=0
for renderer in ${renderers//,/ }; do
  environment=(SDL_AUDIODRIVER=dummy)
  [ "$renderer" = default ] || environment+=(SDL_RENDER_DRIVER="$renderer")
  env "${environment[@]}" "$build/apps/virdanix/virdanix" --window 640x480 -v > "$out/end-screen.txt" \
    2> "$out/stderr.txt" &
  pid=$!
  window=$(xdotool search --sync --name '^virdanix$' | head -1)
  xdotool windowfocus --sync "$window"  # keys go by XTEST to the focused window
  sleep 2  # the banner is typed, then the question stands
  question="" show=""
  if [[ ,$phases, == *,question,* ]]; then question=$(measure "$pid"); fi
  if [[ ,$phases, == *,show,* ]]; then
    xdotool key n
    sleep 7  # the dialogue's fade to black and the show's fade-in
    show=$(measure "$pid")
    xdotool key Escape
  else
    kill -TERM "$pid"
  fi
  wait "$pid" || true
  said=$(sed -n 's/^virdanix: \(renderer .*\), \(each frame\|frames shown\).*/\1/p' "$out/stderr.txt" | head -1)
  line="$renderer (${said:-renderer unknown}):"
  [ -z "$question" ] || line+=" question ${question% *}% (X server ${question#* }%)"
  [ -z "$show" ] || line+=", show ${show% *}% (X server ${show#* }%)"
  echo "$line of one core over $seconds s"
  if [ -n "$question" ] && [ -n "$show" ] &&
     ! awk -v q="${question% *}" -v s="${show% *}" 'BEGIN { exit !(q < s && q <= 3) }'; then
    echo "FAIL $renderer: the question, which stands still, costs ${question% *}% against ${show% *}% for the show"
    failed=1
  fi
done
rm -rf "$out"
exit "$failed"
