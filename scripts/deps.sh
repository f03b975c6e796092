#!/usr/bin/env bash
# Installs the Debian packages the build, the show and the tests need, when any is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libsoxr-dev libsndfile1-dev libcli11-dev
  libgtest-dev libgmock-dev
  librsvg2-bin libimagequant-dev unifont
  clang libclang-rt-14-dev
  xvfb xauth sox python3
  xdotool x11-apps netpbm openbox
  emscripten chromium chromium-driver python3-selenium python3-pil python3-pyte
  libdeflate-dev libx11-dev
  # the live player's terminal: its screen (ncurses) and its keys (libtermkey)
  libncurses-dev libtermkey-dev
  libavcodec-dev libavformat-dev libavutil-dev ffmpeg
  # the manual pages, the Debian packages and the checks of what they install
  scdoc dpkg-dev file lintian desktop-file-utils appstream man-db bash-completion
  # the Windows build: the cross-compiler, Debian's source packages of the libraries, wine to test it
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools nasm zip wine wine64
  # for the benchmark only: the module players the player's speed is measured against
  xmp openmpt123
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
