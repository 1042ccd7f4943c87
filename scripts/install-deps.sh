#!/usr/bin/env bash
# Installs the Debian 12 packages a build needs, if missing:
#   (no option)  what the library and the pelmora tool are built with
#                (toml++ for the simulated bench's bench files, CLI11 for
#                the tool's command lines, nlohmann-json for its JSON)
#   --tests      also the test and benchmark libraries, clang with its
#                sanitizer runtimes, what the package tests use
#                (pkg-config, dpkg-dev for dpkg-shlibdeps, file), and Debian's
#                Python with venv, pip, setuptools, wheel, pytest and numpy
#                for the Python package's tests, and matplotlib for the
#                tool's plot example (docs/examples/plot_log.py), lintian
#                for the Debian packages, strace for the tests that watch
#                what the library touches, iproute2 and procps (ip, sysctl)
#                for the echo probe's test in a network namespace of its
#                own, SQLite and libmosquitto with the
#                mosquitto broker and its clients for station logging
#   --windows    also the mingw-w64 cross compilers for Pelmora.dll (32-bit
#                and 64-bit), Wine to run the Windows tests (its 32-bit half
#                needs dpkg's i386 architecture) and llvm (llvm-dlltool, the
#                other toolchain the zip's .def files are tried with);
#                implies --tests
set -euo pipefail

packages=(cmake ninja-build g++ libtomlplusplus-dev libcli11-dev nlohmann-json3-dev)
tests=0 windows=0
case "${1:-}" in
  "") ;;
  --tests) tests=1 ;;
  --windows) tests=1 windows=1 ;;
  *) echo "usage: $0 [--tests | --windows]" >&2; exit 2 ;;
esac
if [ "$tests" -eq 1 ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev pkg-config dpkg-dev file)
  packages+=(python3-venv python3-pip python3-setuptools python3-wheel python3-pytest python3-numpy python3-matplotlib)
  packages+=(lintian strace iproute2 procps libsqlite3-dev sqlite3 libmosquitto-dev mosquitto mosquitto-clients)
fi
if [ "$windows" -eq 1 ]; then
  packages+=(mingw-w64 g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386 llvm)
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
