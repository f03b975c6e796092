#!/usr/bin/env bash
# Sets up, builds and runs every test: once optimised (with the web page in a browser), the Windows
# programs under wine against that build, once under AddressSanitizer and UBSan, then a short run of
# each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
# Every test that did not run, so that the end of the run says how many were skipped and why.
skips=$(mktemp)
trap 'rm -f "$skips"' EXIT

# Runs ctest in a build folder with the environment given after it; its skipped tests are noted in
# $skips, and its status is ctest's.
run_ctest() {
  local dir=$1 log status=0
  shift
  log=$(mktemp)
  (cd "$dir" && env "$@" ctest --output-on-failure -j "$jobs") | tee "$log" || status=$?
  grep -E '\(Skipped\)$' "$log" | sed "s|^|$dir: |" >>"$skips" || true
  rm -f "$log"
  return "$status"
}

echo "== tests (the page among them, built first)"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j "$jobs"
scripts/web.sh --native=build-test
run_ctest build-test

echo "== the Windows programs under wine, against that build"
status=0
scripts/windows-test.sh build-test || status=$?
if [ "$status" -eq 77 ]; then
  echo "the Windows programs under wine (why is said above)" >>"$skips"
elif [ "$status" -ne 0 ]; then
  exit "$status"
fi

echo "== tests under AddressSanitizer and UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIRDANIX_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
run_ctest build-asan ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

if [ -d fuzz ] && ls fuzz/*/*.cpp >/dev/null 2>&1; then
  echo "== fuzzing, briefly"
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIRDANIX_FUZZ=ON \
    -DVIRDANIX_TESTS=OFF -DVIRDANIX_HOST=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzzers
  for f in build-fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    corpus=$(mktemp -d)
    "$f" -max_total_time=15 -max_len=65536 -rss_limit_mb=2048 "$corpus" fuzz/corpus/"$(basename "$f")" 2>&1 | tail -n 3
    rm -rf "$corpus"
  done
fi

# Skipped tests pass nothing: say how many there were (their output above says why each one was).
count=$(wc -l <"$skips")
if [ "$count" -gt 0 ]; then
  echo "== $count tests skipped:"
  cat "$skips"
else
  echo "== no test skipped"
fi
