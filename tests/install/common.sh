# Helpers for the tests that build tests/consumer against an installed or
# unpacked Pelmora: start a simulated unit, build the consumer the ways its
# users do, and run it against the unit.
source "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"
source "$1"  # settings.sh, written by tests/install/CMakeLists.txt
set -o pipefail

# What the consumer prints against a unit of type 431: the simulated unit
# program's, and the simulated library's built-in bench unit (at 127.0.0.2,
# with the demo's firmware version 0x0123).
consumer_expected="pelmora.h $PELMORA_VERSION
type 5, count 30000 -> 600.000
product 431, firmware 256, unit 256, fault flags 0x00"
consumer_expected_simulated="pelmora.h $PELMORA_VERSION
type 5, count 30000 -> 600.000
product 431, firmware 291, unit 256, fault flags 0x00"

# check WHAT command...: the command succeeds (its output is not shown).
check() {
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
none() { ! "$@"; }

# start_unit PROGRAM: starts a simulated unit of type 431 on a loopback
# address of this run and sets unit_address; the unit stops with the script.
unit_pid=""
start_unit() {
  unit_address=$(free_loopback)
  unit_log=$(mktemp)
  "$1" --type 431 --address "$unit_address" --quiet >"$unit_log" 2>&1 &
  unit_pid=$!
  trap 'kill $unit_pid 2>/dev/null; wait $unit_pid 2>/dev/null; rm -f "$unit_log"' EXIT
  for _ in $(seq 50); do grep -q "on $unit_address" "$unit_log" && return 0; sleep 0.1; done
  echo "FAIL: the simulated unit $1 did not start"
  cat "$unit_log"
  exit 1
}

# configure_consumer DIR -D...: configures tests/consumer in a new DIR with
# the compiler and generator of this build.
configure_consumer() {
  local dir=$1
  shift
  rm -rf "$dir"
  "$PELMORA_CMAKE" -S "$PELMORA_SOURCE_DIR/tests/consumer" -B "$dir" -G "$PELMORA_GENERATOR" \
        -DCMAKE_MAKE_PROGRAM="$PELMORA_MAKE_PROGRAM" -DCMAKE_C_COMPILER="$PELMORA_C_COMPILER" "$@" >"$dir.log" 2>&1 ||
    { cat "$dir.log"; return 1; }
}

# run_consumer PROGRAM LIBDIR [LIBRARY]: the program prints what it should
# against the unit, and loads LIBRARY (pelmora, or pelmora-sim: then
# against its built-in bench) from LIBDIR.
run_consumer() {
  local program=$1 libdir=$2 library=${3:-pelmora} out loaded expected=$consumer_expected address=$unit_address
  if [ "$library" = pelmora-sim ]; then
    expected=$consumer_expected_simulated
    address=127.0.0.2
  fi
  out=$(env -u PELMORA_BENCH "$program" "$address" 2>&1)
  if [ "$out" = "$expected" ]; then
    echo "ok: $program against the unit"
  else
    echo "FAIL: $program printed"
    echo "$out"
    failures=$((failures + 1))
  fi
  loaded=$(ldd "$program" | awk -v so="lib$library.so.1" '$1 == so {print $3}')
  check "$program loads $libdir/lib$library.so.1 (loads '$loaded')" \
    test "$(readlink -f "$loaded")" = "$(readlink -f "$libdir/lib$library.so.1")"
}

# consume_installed PREFIX WORK: builds and runs the consumer against the
# installation at PREFIX with find_package, with pkg-config in CMake and with
# pkg-config on a plain compiler command line, linked with the product and
# with the simulated library.
consume_installed() {
  local prefix=$1 work=$2 library
  local libdir=$prefix/$PELMORA_LIBDIR
  for library in pelmora pelmora-sim; do
    mkdir -p "$work/$library"
    consume_installed_library "$prefix" "$work/$library" "$library"
  done
}
consume_installed_library() {
  local prefix=$1 work=$2 library=$3
  local libdir=$prefix/$PELMORA_LIBDIR
  if configure_consumer "$work/package" -DPELMORA_CONSUME=package -DPELMORA_CONSUME_LIBRARY="$library" \
       -DCMAKE_PREFIX_PATH="$prefix" && "$PELMORA_CMAKE" --build "$work/package" >/dev/null; then
    run_consumer "$work/package/pelmora-consumer" "$libdir" "$library"
  else
    echo "FAIL: the consumer did not build with find_package(Pelmora), Pelmora::$library"; failures=$((failures + 1))
  fi
  export PKG_CONFIG_PATH=$libdir/pkgconfig
  if configure_consumer "$work/pkg-config" -DPELMORA_CONSUME=pkg-config -DPELMORA_CONSUME_LIBRARY="$library" &&
     "$PELMORA_CMAKE" --build "$work/pkg-config" >/dev/null; then
    run_consumer "$work/pkg-config/pelmora-consumer" "$libdir" "$library"
  else
    echo "FAIL: the consumer did not build with pkg_check_modules($library)"; failures=$((failures + 1))
  fi
  check "pkg-config says version $PELMORA_VERSION of $library" \
    test "$(pkg-config --modversion "$library")" = "$PELMORA_VERSION"
  # shellcheck disable=SC2046  # the flags are words
  if "$PELMORA_C_COMPILER" -std=c99 -Wall -Wextra -Werror -o "$work/cc-consumer" \
       "$PELMORA_SOURCE_DIR/tests/consumer/consumer.c" $(pkg-config --cflags --libs "$library") \
       -Wl,-rpath,"$(pkg-config --variable=libdir "$library")"; then
    run_consumer "$work/cc-consumer" "$libdir" "$library"
  else
    echo "FAIL: cc \$(pkg-config --cflags --libs $library) did not build the consumer"; failures=$((failures + 1))
  fi
  unset PKG_CONFIG_PATH
}

# The files of each install component, relative to the prefix (the same
# for `cmake --install` and for the packages).
runtime_files() {
  printf '%s\n' "$PELMORA_LIBDIR/libpelmora.so.1" "$PELMORA_LIBDIR/libpelmora.so.$PELMORA_VERSION"
}
simulated_files() {
  printf '%s\n' "$PELMORA_LIBDIR/libpelmora-sim.so.1" "$PELMORA_LIBDIR/libpelmora-sim.so.$PELMORA_VERSION"
}
development_files() {
  printf '%s\n' "$PELMORA_INCLUDEDIR/pelmora.h" "$PELMORA_INCLUDEDIR/pelmora_info.h" "$PELMORA_INCLUDEDIR/pelmora.hpp" "$PELMORA_LIBDIR/libpelmora.so" "$PELMORA_LIBDIR/libpelmora-sim.so" \
    "$PELMORA_LIBDIR/pkgconfig/pelmora.pc" "$PELMORA_LIBDIR/pkgconfig/pelmora-sim.pc" \
    "$PELMORA_LIBDIR/cmake/Pelmora/PelmoraConfig.cmake" \
    "$PELMORA_LIBDIR/cmake/Pelmora/PelmoraConfigVersion.cmake" \
    "$PELMORA_LIBDIR/cmake/Pelmora/PelmoraTargets.cmake" \
    "$PELMORA_LIBDIR/cmake/Pelmora/PelmoraTargets-$PELMORA_CONFIG.cmake"
  (cd "$PELMORA_SOURCE_DIR/docs" && find . -type f | sed "s|^\./|$PELMORA_DOCDIR/|")
}
tools_files() {
  printf '%s\n' "$PELMORA_BINDIR/pelmora" "$PELMORA_BINDIR/pelmora-ionet-unit"
}
# The Python package (python3-pelmora only; not in `cmake --install`).
python_files() {
  (cd "$PELMORA_SOURCE_DIR/bindings/python" && find pelmora -type f -not -path '*/__pycache__/*' |
     sed 's|^|lib/python3/dist-packages/|')
}

# same_lines WHAT EXPECTED ACTUAL: two lists of lines are the same set.
same_lines() {
  local what=$1 expected actual
  expected=$(sort -u <<<"$2")
  actual=$(sort -u <<<"$3")
  if [ "$expected" = "$actual" ]; then
    echo "ok: $what"
  else
    echo "FAIL: $what (< expected, > found)"
    diff <(echo "$expected") <(echo "$actual") | grep '^[<>]'
    failures=$((failures + 1))
  fi
}

# check_library LIBDIR [NAME]: the links libNAME.so -> .so.1 -> .so.1.0.0
# (the first where it exists), the SONAME, and exactly the 34 exports, of
# libpelmora (or the simulated library libpelmora-sim).
check_library() {
  local libdir=$1 name=${2:-pelmora} soname
  if [ -e "$libdir/lib$name.so" ] || [ -L "$libdir/lib$name.so" ]; then
    check "lib$name.so -> lib$name.so.1" test "$(readlink "$libdir/lib$name.so")" = "lib$name.so.1"
  fi
  check "lib$name.so.1 -> lib$name.so.$PELMORA_VERSION" \
    test "$(readlink "$libdir/lib$name.so.1")" = "lib$name.so.$PELMORA_VERSION"
  soname=$(readelf -d "$libdir/lib$name.so.$PELMORA_VERSION" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
  check "SONAME lib$name.so.1 (is '$soname')" test "$soname" = "lib$name.so.1"
  check "exactly the 34 exports in lib$name" "$PELMORA_CHECK_EXPORTS" "$libdir/lib$name.so.1" "$PELMORA_EXPORT_LIST"
}
