#!/usr/bin/env bash
# Sets up, builds the programs afresh, optimised and with Debian's hardening flags, and makes the
# Debian packages of them in build-debs/: virdanix (the show), virdanix-video and virdanix-play.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
rm -rf build-package build-debs
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# Every hardening Debian knows, as lintian asks of a package.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DVIRDANIX_TESTS=OFF \
  "${launcher[@]}" >/dev/null
cmake --build build-package
cpack --config build-package/CPackConfig.cmake -B build-debs >/dev/null
ls -l build-debs/*.deb
