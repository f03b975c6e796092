#!/usr/bin/env bash
# CPU use of the live show under a virtual X server: virdanix in a 640x480 window answers N, and once
# the show runs its CPU time is read over SECONDS (default 60); a screenshot of the window is saved.
#   bench/record/live-cpu.sh BUILD_DIR [SECONDS] [RENDERER] [ANSWER] [OPTIONS]
# RENDERER is an SDL render driver (software, opengl, ...); "software" draws straight to the X window;
# "default" sets nothing, and the program chooses as it does for a user (-v's line is printed).
# ANSWER "n" (default) runs the silent show; "y 1" the show with its music at port 210h.
# OPTIONS go to virdanix as they are: "--inspector" measures the show with the inspector open.
# Needs xvfb, xdotool, x11-apps and netpbm (scripts/deps.sh installs them).
set -euo pipefail
build=$(realpath "${1:?usage: live-cpu.sh BUILD_DIR [SECONDS] [RENDERER] [ANSWER]}")
seconds=${2:-60}
renderer=${3:-software}
answer=${4:-n}
options=${5:-}
out=$(mktemp -d)
if [ "$renderer" = default ]; then
  environment=""
else
  environment="SDL_RENDER_DRIVER=$renderer SDL_FRAMEBUFFER_ACCELERATION=0"
fi
cat > "$out/run.sh" <<INNER
#!/usr/bin/env bash
set -euo pipefail
cd "$out"
env SDL_AUDIODRIVER=dummy $environment \\
  "$build/apps/virdanix/virdanix" --window 640x480 -v $options > end-screen.txt 2> stderr.txt &
pid=\$!
window=\$(xdotool search --sync --name '^virdanix\$' | head -1)
xdotool windowfocus --sync "\$window"  # keys go by XTEST to the focused window: sent events are not always taken
sleep 1
xdotool key $answer
sleep 7  # the dialogue's fade to black and the show's fade-in
ticks0=\$(awk '{print \$14 + \$15}' /proc/\$pid/stat); start=\$(date +%s.%N)
sleep $seconds
ticks1=\$(awk '{print \$14 + \$15}' /proc/\$pid/stat); end=\$(date +%s.%N)
xwd -root | xwdtopnm 2>/dev/null | pnmtopng > screenshot.png
xdotool key Escape
wait \$pid && code=0 || code=\$?
awk -v t0=\$ticks0 -v t1=\$ticks1 -v hz=\$(getconf CLK_TCK) -v s0=\$start -v s1=\$end -v code=\$code \\
  'BEGIN { printf "renderer $renderer: %.1f%% of one core over %.1f s; exit code %d\\n", (t1 - t0) / hz / (s1 - s0) * 100, s1 - s0, code }'
INNER
chmod +x "$out/run.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" "$out/run.sh"
grep -m1 'renderer' "$out/stderr.txt" || true
echo "screenshot, end screen and stderr in $out"
