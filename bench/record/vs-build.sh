#!/usr/bin/env bash
# The recorded show without PNGs (frames.tsv, audio.wav, console.txt), this build against another,
# timed in turn by farm-bench (5 pairs; quote the median ratio), with frames a second for each and
# the peak memory of one run of each (GNU time's maximum resident set).
#   bench/record/vs-build.sh BUILD_DIR OTHER_BUILD_DIR [KEYS]
# An older build to compare with: git worktree add ../old COMMIT, then configure and build it there.
set -euo pipefail
build=${1:?usage: vs-build.sh BUILD_DIR OTHER_BUILD_DIR [KEYS]}
other=${2:?usage: vs-build.sh BUILD_DIR OTHER_BUILD_DIR [KEYS]}
keys=${3:-Y 2 @3000 Esc}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ulimit -f 2000000

run() { echo "$1/apps/virdanix/virdanix --record $work/$2 --keys"; }
"$build/apps/virdanix/virdanix" --record "$work/count" --keys "$keys" >/dev/null
frames=$(wc -l < "$work/count/frames.tsv")
report=$(farm-bench -n 5 --timeout 900 --vs "$(run "$other" b) '$keys'" -- $(run "$build" a) "$keys")
echo "$report" | grep -E '^(A cpu|A wall|B cpu|B wall|A/B cpu|A/B wall)'
median() { echo "$report" | awk -v row="$1" '$1 " " $2 " " $3 == row { print $5 }'; }
echo "frames per CPU second: this build $(echo "$frames / $(median 'A cpu s')" | bc), other $(echo "$frames / $(median 'B cpu s')" | bc) ($frames frames)"
for dir in "$build" "$other"; do
  peak=$(/usr/bin/time -v "$dir/apps/virdanix/virdanix" --record "$work/peak" --keys "$keys" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident/ { print $2 }')
  echo "peak memory of $dir: $peak KiB"
done
