#!/usr/bin/env bash
# The speed of fuzz_module as a campaign runs it: seeded with the real modules of ../shared/mods,
# inputs up to the length scripts/fuzz.sh allows, RUNS executions (default 20000) from a fixed seed, in
# one process on one core, libFuzzer's mutations and bookkeeping included. farm-bench times 5 runs;
# with a second binary (an older build) it runs the two in turn and gives the ratio.
# Executions a second = RUNS / wall time.
#
#   bench/fuzz/module-speed.sh FUZZ_MODULE [BASELINE_FUZZ_MODULE or ""] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${3:-20000}
max_len=$(sed -nE 's/.*fuzz_module\*\) options\+=\(-max_len=([0-9]+)\).*/\1/p' scripts/fuzz.sh)
mods=$(realpath ../shared/mods)
campaign=$(realpath bench/fuzz/campaign.sh)
echo "$runs executions, inputs up to $max_len bytes, seeded from $mods"
if [ -n "${2:-}" ]; then
  farm-bench -n 5 --timeout 900 --vs "$campaign $(realpath "$2") $runs $max_len $mods" -- \
    "$campaign" "$(realpath "$1")" "$runs" "$max_len" "$mods"
else
  farm-bench -n 5 --timeout 900 -- "$campaign" "$(realpath "$1")" "$runs" "$max_len" "$mods"
fi
