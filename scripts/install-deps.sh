#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, if missing:
# the native toolchain, toml++ (bench files) and the test libraries; with --windows also the mingw-w64
# cross compilers for Pelmora.dll (32-bit and 64-bit) and Wine to run the
# Windows tests (its 32-bit half needs dpkg's i386 architecture).
set -euo pipefail

packages=(cmake ninja-build g++ libtomlplusplus-dev libgtest-dev libgmock-dev libbenchmark-dev)
windows=0
[ "${1:-}" = "--windows" ] && windows=1
if [ "$windows" -eq 1 ]; then
  packages+=(mingw-w64 g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386)
fi

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

need_update=0
if [ "$windows" -eq 1 ] && [ "$(dpkg --print-architecture)" = "amd64" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "== adding the i386 architecture (for wine32)"
  $sudo_cmd dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  need_update=1
fi
if [ "$need_update" -eq 1 ]; then
  $sudo_cmd apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
