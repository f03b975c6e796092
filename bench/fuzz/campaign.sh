#!/usr/bin/env bash
# One short campaign of a module fuzz target, as module-speed.sh times it: RUNS executions from seed 1,
# inputs up to MAX_LEN bytes, seeded with the modules in MODS, into a corpus folder of its own.
#   bench/fuzz/campaign.sh FUZZ_MODULE RUNS MAX_LEN MODS
set -euo pipefail
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
"$1" -seed=1 -runs="$2" -max_len="$3" -rss_limit_mb=2048 -timeout=10 "$corpus" "$4" >/dev/null 2>&1
