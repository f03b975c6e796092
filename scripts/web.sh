#!/usr/bin/env bash
# Builds the show as a web page into build-web/site (WebAssembly with Emscripten), and the same page
# as one file, build-web/virdanix.html, and says how to open them; with --serve, also serves the
# folder on 127.0.0.1. --native=DIR takes the content from a native build folder that has built it
# already (the tests' build) instead of building the tools here.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=false
port=8000
native=""
for arg in "$@"; do
  case "$arg" in
    --serve) serve=true ;;
    --port=*) port="${arg#--port=}" ;;
    --native=*) native="$(cd "${arg#--native=}" && pwd)" ;;
    *) echo "web.sh: unknown argument '$arg' (use --serve, --port=N, --native=DIR)" >&2; exit 2 ;;
  esac
done
scripts/deps.sh
# Debian's emcc finds its JavaScript modules (acorn) only with Debian's node path.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
source scripts/native-content.sh build-web/native

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIRDANIX_WEB=ON \
  -DVIRDANIX_NATIVE_BUILD="$native" "${launcher[@]}" >/dev/null
cmake --build build-web --target virdanix-web virdanix-one-file

site="$PWD/build-web/site"
# The sizes as built (the README gives the bounds the tests hold).
kib() { awk '{ total += $1 } END { printf "%d KiB", (total + 1023) / 1024 }'; }
echo "The site: $(cat "$site"/* | wc -c | kib) ($(for f in "$site"/*; do gzip -9c "$f" | wc -c; done | kib) gzipped);" \
  "the one file: $(wc -c < build-web/virdanix.html | kib) ($(gzip -9c build-web/virdanix.html | wc -c | kib) gzipped)"
echo "The page is in $site (index.html); a browser loads it from a web server:"
echo "  scripts/web.sh --serve    or    python3 -m http.server --bind 127.0.0.1 --directory $site"
echo "The folder goes on any static web host as it is (README.md, In a browser)."
echo "The page in one file, which a browser also opens from a file: $PWD/build-web/virdanix.html"
if $serve; then
  echo "Serving on http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
fi
