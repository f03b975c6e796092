#!/usr/bin/env bash
# A video's quality, size and cost: the video of a run with music beside its recorded run, then the
# PSNR of one planar frame against the recorded PNG enlarged as the video does (whole numbers with
# sharp edges, then smoothly to 1280x960, BT.709 limited range, 4:2:0), the file's size, and the CPU
# seconds per second of video (user + system of the whole process, read by GNU time).
# Two references: "rgb" reads the PNG as red, green, blue before scaling it; "as read" lets FFmpeg
# scale the PNG's palette picture as it comes, through a format that dithers it (the reference
# itself is then about 37.7 dB from the exact picture).
#   bench/video/quality.sh BUILD_DIR [KEYS] [FRAME] [FILE_EXTENSION]
# Needs ffmpeg and GNU time.
set -euo pipefail
build=$(realpath "${1:?usage: quality.sh BUILD_DIR [KEYS] [FRAME] [EXTENSION]}")
keys=${2:-Y 2 @1300 Esc}
frame=${3:-700}
extension=${4:-mp4}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
ulimit -f 2000000
/usr/bin/time -f '%U %S' -o "$out/time" "$build/apps/virdanix/virdanix" --video "$out/show.$extension" \
  --record "$out/run" --keys "$keys" --png-frames "$frame" > /dev/null 2> "$out/stderr" || {
  cat "$out/stderr"; exit 1; }
pictures=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 \
  "$out/show.$extension")
png=$(printf '%s/run/frames/%06d.png' "$out" "$frame")
psnr() {
  ffmpeg -v info -nostats -i "$out/show.$extension" -i "$png" -lavfi \
    "[0:v]select=eq(n\\,$((frame - 1))),setpts=N/TB[video];[1:v]$1scale=iw*4:ih*2:flags=neighbor,scale=1280:960:flags=bilinear:out_color_matrix=bt709:out_range=tv,format=yuv420p[recorded];[video][recorded]psnr" \
    -f null - 2>&1 | sed -n 's/.*average:\([0-9.inf]*\).*/\1/p'
}
psnr=$(psnr "")
psnrRgb=$(psnr "format=rgb24,")
read -r user system < "$out/time"
awk -v u="$user" -v s="$system" -v n="$pictures" -v p="$psnr" -v q="$psnrRgb" -v b="$(stat -c %s "$out/show.$extension")" -v f="$frame" \
  'BEGIN { v = n * 1796 / 125875; printf "%d pictures (%.1f s of video): PSNR of frame %d %.2f dB (rgb), %.2f dB (as read), %.2f MB, %.1f CPU s, %.3f CPU s per s of video\n", n, v, f, q, p, b / 1e6, u + s, (u + s) / v }'
