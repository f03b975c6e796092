#!/usr/bin/env bash
# CPU time of `virdanix-play --wav` for 300 s of a 4-, a 6- and an 8-channel module at the card's
# 30870 Hz, against xmp and openmpt123 rendering the same 300 s at the same rate to a WAV file.
# farm-bench runs the two commands in turn (A B A B ...), 5 pairs; quote the median ratio A/B.
#   bench/play/vs-players.sh BUILD_DIR [MODS_DIR]
# The 8-channel module is the 4-channel one with each row played twice side by side ("8CHN").
# Needs xmp and openmpt123 (scripts/deps.sh installs them) and farm-bench.
set -euo pipefail
build=${1:?usage: vs-players.sh BUILD_DIR [MODS_DIR]}
mods=${2:-$(dirname "$0")/../../../shared/mods}
play=$build/apps/play/virdanix-play
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ulimit -f 2000000

four=$mods/debian-freedroid/AnarchyMenu1.mod
six=$mods/debian-freedroid/starpaws.mod
for module in "$four" "$six"; do
  [ -f "$module" ] || { echo "vs-players.sh: $module is missing (give the modules' folder as MODS_DIR)" >&2; exit 1; }
done
# Widen: header up to the signature, then each 4-channel row twice, then the samples.
python3 - "$four" "$work/eight.mod" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
patterns = 1 + max(data[952:1080])
out = bytearray(data[:1080]) + b'8CHN'
for p in range(patterns):
    for row in range(64):
        cells = data[1084 + (p * 64 + row) * 16:1084 + (p * 64 + row + 1) * 16]
        out += cells + cells
out += data[1084 + patterns * 1024:]
open(sys.argv[2], 'wb').write(out)
PY

for module in "$four" "$six" "$work/eight.mod"; do
  echo "== $(basename "$module")"
  ours="$play --force --wav $work/ours.wav --seconds 300 $module"
  echo "-- vs xmp"
  farm-bench -n 5 --timeout 900 --vs "xmp -q -l -f 30870 -t 300 -o $work/xmp.wav $module" -- $ours |
    grep -E '^(A cpu|B cpu|A/B cpu|A peak)'
  echo "-- vs openmpt123"
  farm-bench -n 5 --timeout 900 \
    --vs "openmpt123 --batch -q --force --no-float --samplerate 30870 --repeat -1 --end-time 300 -o $work/mpt.wav $module" \
    -- $ours | grep -E '^(A cpu|B cpu|A/B cpu)'
done
