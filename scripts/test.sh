#!/usr/bin/env bash
# Sets up, builds and runs every test: once optimised (with the web page in a browser), once under
# AddressSanitizer and UBSan, then a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)

echo "== tests (the page among them, built first)"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j "$jobs"
scripts/web.sh --native=build-test
(cd build-test && ctest --output-on-failure -j "$jobs")

echo "== tests under AddressSanitizer and UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIRDANIX_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")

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
