#!/usr/bin/env bash
# A fuzzing campaign: every fuzz target in turn (or those named) for SECONDS each, one process at a time
# and at the lowest priority, from the corpus kept in fuzz/corpus/<target>. What a run adds is merged
# into the kept corpus, minimised, and each run leaves one row in fuzz/campaigns.md. A finding is kept
# in fuzz/findings/<target>/ and makes the script fail. The kept corpus grows only from the project's
# own seeds: the real modules in ../shared/mods may seed a run of the module targets (FUZZ_MODS=1), but
# then what that run finds is kept outside the repository, in build-fuzz/corpus-mods/<target>, since
# it carries pieces of those files.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]      SECONDS defaults to 60
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(( $# > 0 ? 1 : 0 ))

CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIRDANIX_FUZZ=ON \
  -DVIRDANIX_TESTS=OFF -DVIRDANIX_HOST=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzzers >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in build-fuzz/fuzz/fuzz_*; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi

commit=$(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . ':!fuzz/corpus' ':!fuzz/campaigns.md' || echo +)
log=fuzz/campaigns.md
failed=0
for target in "${targets[@]}"; do
  binary=build-fuzz/fuzz/$target
  kept=fuzz/corpus/$target
  mkdir -p "$kept"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir "$work/corpus" "$work/merged" "$work/artifacts"
  seeds=()
  if [ "${FUZZ_MODS:-0}" = 1 ]; then
    case $target in
      fuzz_module*)
        [ -d ../shared/mods ] && seeds+=(../shared/mods)
        kept=build-fuzz/corpus-mods/$target
        mkdir -p "$kept"
        ;;
    esac
  fi
  cp -r "$kept/." "$work/corpus/"
  # Past its first 8 KiB a module holds mostly sample bytes, which the loader copies without looking
  # at them: seeded with the real modules, campaigns of 8 KiB inputs reach the coverage of 16 and
  # 64 KiB ones in the same time, at twice the executions a second (fuzz/campaigns.md).
  options=(-rss_limit_mb=2048 -timeout=10 -max_total_time="$seconds" -artifact_prefix="$work/artifacts/")
  case $target in
    fuzz_module*) options+=(-max_len=8192) ;;
  esac
  echo "== $target, $seconds s"
  status=0
  nice -n 19 "$binary" "${options[@]}" "$work/corpus" "${seeds[@]}" >"$work/output" 2>&1 || status=$?
  tail -n 2 "$work/output"
  started=$(grep -m1 -oE 'INITED cov: [0-9]+' "$work/output" | grep -oE '[0-9]+$' || echo 0)
  last=$(grep -E '^#[0-9]+' "$work/output" | tail -n 1)
  runs=$(sed -nE 's/^Done ([0-9]+) runs.*/\1/p' "$work/output")
  [ -n "$runs" ] || runs=$(echo "$last" | grep -oE '^#[0-9]+' | tr -d '#')
  ended=$(echo "$last" | grep -oE 'cov: [0-9]+' | grep -oE '[0-9]+' || echo "$started")
  rate=$(echo "$last" | grep -oE 'exec/s: [0-9]+' | grep -oE '[0-9]+' || echo 0)

  findings=none
  if [ "$status" -ne 0 ] || ls "$work/artifacts/"* >/dev/null 2>&1; then
    mkdir -p "fuzz/findings/$target"
    cp "$work/artifacts/"* "fuzz/findings/$target/" 2>/dev/null || true
    cp "$work/output" "fuzz/findings/$target/output-$(date -u +%Y%m%dT%H%M%S).txt"
    findings="exit $status: $(ls "$work/artifacts" | tr '\n' ' ')"
    failed=1
  fi

  # Campaigns run side by side (one a core) end at about the same time: one at a time merges into the
  # kept corpus and writes its row, or one would replace the corpus while the other reads it.
  exec 9>build-fuzz/merge.lock
  flock 9
  nice -n 19 "$binary" -merge=1 -rss_limit_mb=2048 -timeout=10 "$work/merged" "$kept" "$work/corpus" \
    >/dev/null 2>&1
  rm -rf "$kept" && mkdir -p "$kept" && cp -r "$work/merged/." "$kept/"

  [ -f "$log" ] || printf '%s\n\n%s\n%s\n' '# Fuzzing campaigns' \
    '| date (UTC) | commit | target | seconds | executions | exec/s | coverage (edges) | kept inputs | findings |' \
    '|---|---|---|---|---|---|---|---|---|' >"$log"
  printf '| %s | %s | %s | %s | %s | %s | %s -> %s | %s | %s |\n' "$(date -u +%Y-%m-%dT%H:%MZ)" "$commit" \
    "$target" "$seconds" "${runs:-0}" "$rate" "$started" "$ended" "$(ls "$kept" | wc -l)" "$findings" >>"$log"
  flock -u 9
  rm -rf "$work"
  trap - EXIT
done
exit $failed
