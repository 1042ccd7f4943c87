#!/usr/bin/env bash
# Cross-builds Pelmora.dll with mingw-w64: build-win32/Pelmora.dll for
# 32-bit Windows (the product) and build-win64/Pelmora.dll for 64-bit
# Windows, each with the Windows test program beside it.  Arguments are
# passed on to both cmake configurations.
#   ./scripts/build-windows.sh [-DNAME=VALUE ...]
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/install-deps.sh" --windows

jobs=${PELMORA_JOBS:-$(nproc)}
for arch in i686 x86_64; do
  dir=build-win32
  [ "$arch" = x86_64 ] && dir=build-win64
  echo "== build Pelmora.dll for Windows ($arch, mingw-w64) in $dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
done
