#!/usr/bin/env bash
# Builds the Windows zip (scripts/windows.sh, its libraries from the cache) and tests it under wine
# against the Linux build LINUX_BUILD (the one argument, which has built the content and the programs):
# the cross-built unit tests, then tests/windows/under_wine.py. Skipped (exit 77, the reason on
# stdout) where wine cannot run programs or Debian's source packages cannot be had to build the
# libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
linux="$(cd "$1" && pwd)"
if ! wine --version >/dev/null 2>&1; then
  echo "skipped: wine does not run here ($(command -v wine || echo 'not installed'))"
  exit 77
fi
status=0
scripts/windows.sh --native="$linux" || status=$?
if [ "$status" -eq 77 ]; then
  echo "skipped: the Windows libraries are not in the cache and their source packages cannot be fetched"
  exit 77
fi
[ "$status" -eq 0 ] || exit "$status"

# A prefix of the tests' own, made once; a persistent wineserver, detached from this script's output,
# so that wine's helpers do not hold the pipe open and every run returns as soon as its program ends.
export WINEPREFIX="${VIRDANIX_WINEPREFIX:-$HOME/.cache/virdanix-wine}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1 || true  # one already running for the prefix serves as well
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot -i </dev/null >/dev/null 2>&1

# Wine now and then loses a program's start (the test ends at once having printed nothing); a real
# fault fails its second run as well.
(cd build-windows && ctest --output-on-failure -j 2 --repeat until-pass:2)
python3 tests/windows/under_wine.py build-windows "$linux" ../shared/mods
