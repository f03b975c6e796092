#!/usr/bin/env bash
# The speed of fuzz_module over the real modules of ../shared/mods: each module executed once, in one
# process, as the fuzzer executes an input (libFuzzer's mode for named files). Executions a second are
# the module count over the median wall time. With a second binary (an older build), farm-bench runs
# the two in turn and gives the ratio.
#
#   bench/fuzz/module-speed.sh FUZZ_MODULE [BASELINE_FUZZ_MODULE]
set -euo pipefail
cd "$(dirname "$0")/../.."
binary=$(realpath "$1")
mapfile -t modules < <(find ../shared/mods -type f -name '*.mod' | sort)
echo "${#modules[@]} modules"
if [ $# -ge 2 ]; then
  farm-bench -n 5 --timeout 600 --vs "$(realpath "$2") ${modules[*]}" -- "$binary" "${modules[@]}"
else
  farm-bench -n 5 --timeout 600 -- "$binary" "${modules[@]}"
fi
