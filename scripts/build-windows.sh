#!/usr/bin/env bash
# Cross-builds Pelmora.dll with mingw-w64 (Release): build-win32/Pelmora.dll
# for 32-bit Windows (the product) and build-win64/Pelmora.dll for 64-bit
# Windows, each with the Windows test program beside it.  The 32-bit build
# makes the zip of both (cpack --config build-win32/CPackConfig.cmake).
# Arguments are passed on to both cmake configurations.
#   ./scripts/build-windows.sh [-DNAME=VALUE ...]
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/install-deps.sh" --windows

jobs=${PELMORA_JOBS:-$(nproc)}
for arch in x86_64 i686; do
  dir=build-win64 zip=()
  if [ "$arch" = i686 ]; then
    dir=build-win32 zip=(-DPELMORA_WINDOWS_ZIP_BUILD_DIRS="$PWD/build-win64")
  fi
  echo "== build Pelmora.dll for Windows ($arch, mingw-w64) in $dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" "${zip[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
done
