#!/usr/bin/env bash
# Builds BoardHeaderCheck.cpp with each C++ compiler given, with exceptions
# and with -fno-exceptions, against pelmora.hpp and the simulated library,
# and runs each program on the library's built-in bench.
#   cpp_header.sh SOURCE_DIR SIM_LIBRARY WORK COMPILER...
set -uo pipefail
source=$1 library=$2 work=$3
shift 3
failures=0
rm -rf "$work"
mkdir -p "$work"
for compiler in "$@"; do
  for exceptions in -fexceptions -fno-exceptions; do
    program=$work/$(basename "$compiler")$exceptions
    if "$compiler" -std=c++20 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast \
         -Werror "$exceptions" -I "$source/include" "$source/tests/cpp_header/BoardHeaderCheck.cpp" \
         "$library" -Wl,-rpath,"$(dirname "$library")" -o "$program"; then
      if out=$(env -u PELMORA_BENCH "$program" 2>&1); then
        echo "ok: $compiler $exceptions: $out"
      else
        echo "FAIL: $compiler $exceptions:"; echo "$out"; failures=$((failures + 1))
      fi
    else
      echo "FAIL: $compiler $exceptions did not build it"; failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ]
