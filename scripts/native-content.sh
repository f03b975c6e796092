# Sourced by the scripts that cross-build (the page, the Windows zip). Sets `launcher` (ccache where
# there is one) for their own configure, and builds the data files and content sources in `native`:
# the content tools are native programs. An empty `native` becomes a content-only build in the folder
# given as the one argument.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ -z "$native" ]; then
  native="$PWD/$1"
  cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIRDANIX_TESTS=OFF -DVIRDANIX_HOST=OFF \
    "${launcher[@]}" >/dev/null
fi
cmake --build "$native" --target virdanix_data
