#!/usr/bin/env bash
# Sets up, builds and runs the show in a window. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIRDANIX_TESTS=OFF >/dev/null
cmake --build build
exec build/apps/virdanix/virdanix "$@"
