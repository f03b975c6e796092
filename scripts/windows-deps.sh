#!/usr/bin/env bash
# Builds the libraries of the Windows programs from Debian's own source packages, for mingw-w64, into
# PREFIX (the one argument). Each library is a static one, SDL2 also a DLL; FFmpeg has only the
# encoders and muxers the video program uses. The versions are those of the main archive (its
# security archive may lack the sources of what it ships); scripts/windows.sh keys its cache by this
# file, so a change here builds everything again.
set -euo pipefail
prefix="$1"
here="$(cd "$(dirname "$0")" && pwd)"
toolchain="$here/../cmake/MingwW64.cmake"
triple=x86_64-w64-mingw32
jobs=2   # the machine's two cores are shared

versions=(
  zlib=1:1.2.13.dfsg-1
  libpng1.6=1.6.39-2+deb12u5
  libsdl2=2.26.5+dfsg-1
  libsndfile=1.2.0-1+deb12u1
  libsoxr=0.1.3-4
  libdeflate=1.14-1
  x264=2:0.164.3095+gitbaee400-3
  opus=1.3.1-3
  libvpx=1.12.0-1+deb12u5
  ffmpeg=7:5.1.9-0+deb12u1
  googletest=1.12.1-0.2
  cli11=2.1.2+ds-1
)

sources="$prefix/src"
mkdir -p "$prefix" "$sources"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
export CC=$triple-gcc-posix CXX=$triple-g++-posix AR=$triple-gcc-ar-posix RANLIB=$triple-gcc-ranlib-posix
export CFLAGS="-O2" CXXFLAGS="-O2"
build() { nice -n 19 "$@"; }

# Unpacks a source package with Debian's patches applied; prints its folder.
unpack() {
  local pin="$1" name="${1%%=*}"
  local dir="$sources/$name"
  if [ ! -d "$dir" ]; then
    local work
    work="$(mktemp -d "$sources/.get.XXXXXX")"
    (cd "$work" && apt-get source --download-only -qq "$pin" >/dev/null 2>&1) || {
      echo "windows-deps: cannot fetch the source package $pin (is the deb-src line there and apt-get update done?)" >&2
      exit 77  # scripts/windows-test.sh reports the tests as skipped
    }
    (cd "$work" && dpkg-source -x --no-check ./*.dsc tree >/dev/null)
    mv "$work/tree" "$dir"
    rm -rf "$work"
  fi
  echo "$dir"
}

cmake_library() {
  local src="$1"; shift
  local out="$src/build-windows"
  build cmake -S "$src" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DVIRDANIX_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF --no-warn-unused-cli "$@" >/dev/null
  build cmake --build "$out" -j "$jobs" >/dev/null
  cmake --install "$out" >/dev/null
}

# Each step runs once: a stamp says it is done, so an interrupted build goes on where it stopped.
step() {
  local name="$1"; shift
  [ -e "$prefix/.done-$name" ] && return
  local started=$SECONDS
  "$@"
  touch "$prefix/.done-$name"
  echo "  $name: $((SECONDS - started)) s"
}

pin() { printf '%s\n' "${versions[@]}" | grep "^$1="; }

zlib() {
  local src; src="$(unpack "$(pin zlib)")"
  (cd "$src" && CHOST=$triple ./configure --static --prefix="$prefix" >/dev/null &&
    build make -j "$jobs" libz.a >/dev/null && make install >/dev/null)
}

libpng() {
  cmake_library "$(unpack "$(pin libpng1.6)")" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
}

sdl2() {
  cmake_library "$(unpack "$(pin libsdl2)")" -DBUILD_SHARED_LIBS=ON -DSDL_SHARED=ON -DSDL_STATIC=OFF \
    -DSDL_TEST=OFF
}

libsndfile() {
  cmake_library "$(unpack "$(pin libsndfile)")" -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DENABLE_CPACK=OFF
}

soxr() {
  cmake_library "$(unpack "$(pin libsoxr)")" -DWITH_OPENMP=OFF -DBUILD_TESTS=OFF -DWITH_LSR_BINDINGS=OFF \
    -DBUILD_EXAMPLES=OFF
  # Its build writes soxr.pc everywhere but on Windows; the programs find it by pkg-config.
  printf '%s\n' "prefix=$prefix" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' 'Name: soxr' \
    'Description: High quality, one-dimensional sample-rate conversion library' 'Version: 0.1.3' \
    'Libs: -L${libdir} -lsoxr' 'Cflags: -I${includedir}' >"$prefix/lib/pkgconfig/soxr.pc"
}

libdeflate() {
  # Version 1.14 has only its Makefile, which names the static library for MinGW libdeflatestatic.lib;
  # it is all the programs link, under the name they look for.
  local src; src="$(unpack "$(pin libdeflate)")"
  (cd "$src" && build make -j "$jobs" libdeflatestatic.lib >/dev/null &&
    install -D -m 644 libdeflatestatic.lib "$prefix/lib/libdeflate.a" &&
    install -D -m 644 libdeflate.h "$prefix/include/libdeflate.h")
}

x264() {
  local src; src="$(unpack "$(pin x264)")"
  (cd "$src" && ./configure --host=$triple --cross-prefix=$triple- --prefix="$prefix" --enable-static \
    --disable-cli --disable-opencl >/dev/null && build make -j "$jobs" >/dev/null && make install >/dev/null)
}

opus() {
  # Its configure adds _FORTIFY_SOURCE unless already defined: with mingw-w64 that needs libssp, which
  # opus.pc does not name, so every program linking opus would fail.
  local src; src="$(unpack "$(pin opus)")"
  (cd "$src" && CPPFLAGS=-D_FORTIFY_SOURCE=0 ./configure --host=$triple --prefix="$prefix" --disable-shared --disable-doc \
    --disable-extra-programs >/dev/null && build make -j "$jobs" >/dev/null && make install >/dev/null)
}

libvpx() {
  local src; src="$(unpack "$(pin libvpx)")"
  mkdir -p "$src/build-windows"
  (cd "$src/build-windows" && CROSS=$triple- ../configure --target=x86_64-win64-gcc --prefix="$prefix" \
    --as=nasm --disable-examples --disable-tools --disable-docs --disable-unit-tests --enable-vp9 \
    --disable-vp8 --disable-vp9-decoder >/dev/null && build make -j "$jobs" >/dev/null && make install >/dev/null)
}

ffmpeg() {
  local src; src="$(unpack "$(pin ffmpeg)")"
  mkdir -p "$src/build-windows"
  (cd "$src/build-windows" && ../configure --prefix="$prefix" --target-os=mingw32 --arch=x86_64 \
    --cross-prefix=$triple- --cc="$CC" --cxx="$CXX" --pkg-config=pkg-config --pkg-config-flags=--static \
    --enable-gpl --enable-static --disable-shared --disable-autodetect --disable-programs --disable-doc \
    --disable-network --disable-avdevice --disable-avfilter --disable-swscale --disable-swresample \
    --disable-postproc --disable-everything --enable-w32threads \
    --enable-libx264 --enable-libvpx --enable-libopus \
    --enable-encoder=libx264,aac,ffv1,flac,libvpx_vp9,libopus --enable-muxer=mp4,matroska,webm \
    --enable-protocol=file,pipe >/dev/null || { tail -5 ffbuild/config.log >&2; exit 1; }
    build make -j "$jobs" >/dev/null && make install >/dev/null)
}

googletest() {
  cmake_library "$(unpack "$(pin googletest)")" -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
}

cli11() {
  cmake_library "$(unpack "$(pin cli11)")" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF \
    -DCLI11_BUILD_DOCS=OFF -DCLI11_PRECOMPILED=OFF
}

echo "Building the Windows libraries into $prefix (each once)"
for s in zlib libpng sdl2 libsndfile soxr libdeflate x264 opus libvpx ffmpeg googletest cli11; do
  step "$s" "$s"
done
# The sources are only needed while building; the licences of what is linked in go with the zip.
mkdir -p "$prefix/licences"
for d in "$sources"/*/; do
  n="$(basename "$d")"
  cp "$d/debian/copyright" "$prefix/licences/$n.copyright.txt"
done
