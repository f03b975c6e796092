#!/usr/bin/env bash
# A recorded run of hours of virtual time: memory stays flat and every file is whole to the end.
#   bench/soak/recorded.sh BUILD_DIR [FRAMES] [KEYS]
# FRAMES defaults to 8 hours of frames (2018477 at 70.086 a second); KEYS to "Y 2" (the show with its
# music, which runs until --until stops it). A 1-minute run with the same keys comes first; the long
# run's resident memory is sampled every 10 s (DIR/rss.tsv), and its peak must stay within 10% of the
# short run's. frames.tsv must hold every frame, numbered in order, each line whole; audio.wav must be
# as long as its header says. The files are removed at the end unless KEEP=1 (8 hours with music
# write about 3.6 GB of WAV, so the file size limit is raised to 5 GB for this run only).
set -euo pipefail
build=$(realpath "${1:?usage: recorded.sh BUILD_DIR [FRAMES] [KEYS]}")
frames=${2:-2018477}
keys=${3:-Y 2}
program="$build/apps/virdanix/virdanix"
work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
ulimit -f 5000000

run() {  # DIR FRAMES: the run under GNU time; exit code 3 is --until stopping the endless show
  /usr/bin/time -f '%M %e %U %S' -o "$1.time" "$program" --record "$1" --keys "$keys" --until "$2" \
    > /dev/null 2> "$1.stderr" && code=0 || code=$?
  [ "$code" -eq 3 ] || { echo "FAIL: exit code $code"; cat "$1.stderr"; exit 1; }
}

check_files() {  # DIR FRAMES
  awk -F '\t' -v want="$2" '
    function hex(field, digits) { return length(field) == digits && field ~ /^[0-9a-f]+$/ }
    NF != 5 || $1 != NR || ($2 != "text" && $2 != "planar") || !hex($3, 4) || !hex($4, 8) || !hex($5, 8) {
      printf "FAIL: frames.tsv line %d: %s\n", NR, $0; bad = 1; exit 1 }
    END { if (!bad && NR != want) { printf "FAIL: frames.tsv has %d lines, not %d\n", NR, want; exit 1 } }
  ' "$1/frames.tsv"
  # The header's size of the whole against the file's: RIFF's 32 bits, or RF64's 64 in its ds64 chunk.
  local size header
  size=$(stat -c %s "$1/audio.wav")
  if [ "$(head -c 4 "$1/audio.wav")" = RF64 ]; then
    header=$(od -An -tu8 -j 20 -N 8 "$1/audio.wav" | tr -d ' ')
  else
    header=$(od -An -tu4 -j 4 -N 4 "$1/audio.wav" | tr -d ' ')
  fi
  [ "$header" -eq $((size - 8)) ] || { echo "FAIL: audio.wav is $size bytes, its header says $((header + 8))"; exit 1; }
}

run "$work/minute" 4206
check_files "$work/minute" 4206
read -r minutePeak _ < <(tail -1 "$work/minute.time")

run "$work/long" "$frames" &
runner=$!
sleep 1
printf 'seconds\trss_kib\n' > "$work/rss.tsv"
start=$(date +%s)
while kill -0 "$runner" 2> /dev/null; do
  pid=$(pgrep -n -f -- "--record $work/long" || true)
  [ -n "$pid" ] && awk -v t=$(($(date +%s) - start)) '/^VmRSS/ { print t "\t" $2 }' "/proc/$pid/status" \
    >> "$work/rss.tsv" 2> /dev/null || true
  sleep 10
done
wait "$runner"
check_files "$work/long" "$frames"
read -r longPeak wall user system < <(tail -1 "$work/long.time")
awk -v a="$minutePeak" -v b="$longPeak" -v f="$frames" -v w="$wall" -v u="$user" -v s="$system" \
  -v wav="$(stat -c %s "$work/long/audio.wav")" -v tsv="$(stat -c %s "$work/long/frames.tsv")" \
  -v samples="$(($(wc -l < "$work/rss.tsv") - 1))" \
  -v first="$(awk 'NR == 2 { print $2 }' "$work/rss.tsv")" -v last="$(tail -1 "$work/rss.tsv" | cut -f2)" 'BEGIN {
    printf "%d frames (%.2f h of virtual time) in %.0f s (%.0f CPU s); frames.tsv %.1f MB, audio.wav %.2f GB, both whole\n",
      f, f / 70.086 / 3600, w, u + s, tsv / 1e6, wav / 1e9
    printf "peak resident: 1 minute %d KiB, long run %d KiB (%+.1f%%); sampled %d times, %s KiB first, %s KiB last\n",
      a, b, (b / a - 1) * 100, samples, first, last
    if (b > a * 1.1) { print "FAIL: memory grew by more than 10%"; exit 1 }
    print "ok"
  }'
