#!/usr/bin/env bash
# Cross-builds the three programs for 64-bit Windows and packs build-windows/virdanix-windows.zip.
# The libraries come from Debian's source packages (scripts/windows-deps.sh) and are built once into
# a cache outside the work tree, kept between runs and CI runs on this machine:
# $VIRDANIX_WINDOWS_CACHE (default /var/cache/virdanix-windows)/KEY, where KEY follows the pinned
# versions, the build steps and the compiler. --native=DIR takes the data files and generated
# content from a native build folder that has built them (the tests' build) instead of building the
# tools here. --deps-only builds the cache and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
native=""
deps_only=false
for arg in "$@"; do
  case "$arg" in
    --native=*) native="$(cd "${arg#--native=}" && pwd)" ;;
    --deps-only) deps_only=true ;;
    *) echo "windows.sh: unknown argument '$arg' (use --native=DIR, --deps-only)" >&2; exit 2 ;;
  esac
done
scripts/deps.sh

# Prints the folder of the built libraries for this tree's scripts and compiler.
windows_cache() {
  local key
  key="$( (cat scripts/windows-deps.sh cmake/MingwW64.cmake; x86_64-w64-mingw32-g++-posix --version) |
    sha256sum | cut -c1-16)"
  echo "${VIRDANIX_WINDOWS_CACHE:-/var/cache/virdanix-windows}/$key"
}

# apt-get source needs a deb-src line for the main archive beside the machine's own sources.
add_source_line() {
  local list=/etc/apt/sources.list.d/virdanix-src.sources
  [ -e "$list" ] && return
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  printf '%s\n' "# Debian's source packages, for the Windows build of virdanix (scripts/windows.sh)" \
    "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm" "Components: main" \
    "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $sudo tee "$list" >/dev/null
  $sudo apt-get update -qq || {
    echo "windows.sh: apt-get update failed: Debian's source packages cannot be had" >&2
    exit 77
  }
}

prefix="$(windows_cache)"
if [ ! -e "$prefix/.complete" ]; then
  started=$SECONDS
  add_source_line
  mkdir -p "$prefix"
  scripts/windows-deps.sh "$prefix"
  touch "$prefix/.complete"
  echo "The Windows libraries took $((SECONDS - started)) s; they are kept in $prefix"
fi
$deps_only && exit 0

source scripts/native-content.sh build-windows/native

# A build folder configured with another cache folder (the libraries rebuilt under a new key) starts
# afresh: every library CMake found there is gone.
fresh=()
if [ -e build-windows/CMakeCache.txt ] &&
  ! grep -qxF "VIRDANIX_WINDOWS_PREFIX:PATH=$prefix" build-windows/CMakeCache.txt; then
  fresh=(--fresh)
fi
cmake "${fresh[@]}" -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64.cmake \
  -DVIRDANIX_WINDOWS_PREFIX="$prefix" -DVIRDANIX_NATIVE_BUILD="$native" "${launcher[@]}" >/dev/null
cmake --build build-windows
cmake --build build-windows --target virdanix-windows-zip
echo "The Windows programs are in $PWD/build-windows/virdanix-windows.zip"
