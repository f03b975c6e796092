#!/usr/bin/env bash
# The live show for a long while under a virtual X server, with its music through SDL's dummy sound
# driver (the device's demand drives the machine as a real device's does): its resident memory,
# threads, open files and CPU are sampled every INTERVAL seconds (DIR/samples.tsv), then Escape
# ends it, and it must exit with 0 and write the end screen.
#   bench/soak/live.sh BUILD_DIR [SECONDS] [INTERVAL] [RENDERER]
# SECONDS defaults to 3600. The memory is measured from the first sample after a minute of the show
# (the window's and the sound's buffers are all made by then) to the last: it must not grow by more
# than 10%, and the threads and open files must stay as they were. RENDERER as in
# bench/record/live-cpu.sh ("default" lets the program choose).
# Needs xvfb, xdotool (scripts/deps.sh installs them).
set -euo pipefail
build=$(realpath "${1:?usage: live.sh BUILD_DIR [SECONDS] [INTERVAL] [RENDERER]}")
seconds=${2:-3600}
interval=${3:-30}
renderer=${4:-default}
out=$(mktemp -d)
if [ "$renderer" = default ]; then environment=""; else environment="SDL_RENDER_DRIVER=$renderer"; fi
cat > "$out/run.sh" <<INNER
#!/usr/bin/env bash
set -euo pipefail
cd "$out"
env SDL_AUDIODRIVER=dummy $environment "$build/apps/virdanix/virdanix" --window 640x480 -v \\
  > end-screen.txt 2> stderr.txt &
pid=\$!
window=\$(xdotool search --sync --name '^virdanix\$' | head -1)
xdotool windowfocus --sync "\$window"
sleep 1
xdotool key y 1
printf 'seconds\trss_kib\tthreads\tfds\tcpu_s\n' > samples.tsv
start=\$(date +%s)
while :; do
  now=\$((\$(date +%s) - start))
  awk -v t=\$now -v fds=\$(ls /proc/\$pid/fd | wc -l) -v hz=\$(getconf CLK_TCK) -v ticks=\$(awk '{print \$14 + \$15}' /proc/\$pid/stat) \\
    '/^VmRSS/ { rss = \$2 } /^Threads/ { threads = \$2 } END { printf "%d\t%d\t%d\t%d\t%.1f\n", t, rss, threads, fds, ticks / hz }' \\
    /proc/\$pid/status >> samples.tsv
  [ "\$now" -ge $seconds ] && break
  sleep $interval
done
xwd -root | xwdtopnm 2>/dev/null | pnmtopng > screenshot.png || true
xdotool key Escape
wait \$pid && code=0 || code=\$?
echo "\$code" > exit-code
INNER
chmod +x "$out/run.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" "$out/run.sh"
awk -F '\t' -v code="$(cat "$out/exit-code")" -v ended="$(grep -c '╔═' "$out/end-screen.txt" || true)" '
  NR == 1 { next }
  { last = $0; split($0, f, "\t"); if (!base && f[1] >= 60) { base = 1; rss0 = f[2]; threads0 = f[3]; fds0 = f[4]; t0 = f[1] }
    if (base) { if (f[3] != threads0) threadsMoved = 1; if (f[4] != fds0) fdsMoved = 1; if (f[2] > peak) peak = f[2] } }
  END {
    split(last, f, "\t")
    if (!base) { rss0 = f[2]; threads0 = f[3]; fds0 = f[4]; t0 = f[1]; peak = f[2] }
    printf "%d s of the show: resident %d KiB at %d s, %d KiB at the end (%+.1f%%, peak %d KiB); threads %d -> %d, open files %d -> %d; %.1f CPU s (%.1f%% of a core); exit code %d, end screen %s\n",
      f[1], rss0, t0, f[2], (f[2] / rss0 - 1) * 100, peak, threads0, f[3], fds0, f[4], f[5], f[5] / f[1] * 100, code, ended ? "written" : "MISSING"
    bad = code != 0 || !ended || f[2] > rss0 * 1.1 || threadsMoved || fdsMoved
    print bad ? "FAIL" : "ok"
    exit bad
  }' "$out/samples.tsv" && status=0 || status=$?
grep -m1 renderer "$out/stderr.txt" || true
echo "samples, screenshot, end screen and stderr in $out"
exit $status
