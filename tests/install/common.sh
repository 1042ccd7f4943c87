# Helpers for the tests that build tests/consumer against an installed or
# unpacked Pelmora: start a simulated unit, build the consumer the ways its
# users do, and run it against the unit.
source "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"
source "$1"  # settings.sh, written by tests/install/CMakeLists.txt
set -o pipefail

# What the consumer prints against a unit of type 431.
consumer_expected="pelmora.h $PELMORA_VERSION
type 5, count 30000 -> 600.000
product 431, firmware 256, unit 256, fault flags 0x00"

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

# run_consumer PROGRAM LIBDIR: the program prints what it should against
# the unit, and loads libpelmora.so.1 from LIBDIR.
run_consumer() {
  local program=$1 libdir=$2 out loaded
  out=$("$program" "$unit_address" 2>&1)
  if [ "$out" = "$consumer_expected" ]; then
    echo "ok: $program against the unit"
  else
    echo "FAIL: $program printed"
    echo "$out"
    failures=$((failures + 1))
  fi
  loaded=$(ldd "$program" | awk '$1 == "libpelmora.so.1" {print $3}')
  check "$program loads $libdir/libpelmora.so.1 (loads '$loaded')" \
    test "$(readlink -f "$loaded")" = "$(readlink -f "$libdir/libpelmora.so.1")"
}

# consume_installed PREFIX WORK: builds and runs the consumer against the
# installation at PREFIX with find_package, with pkg-config in CMake and with
# pkg-config on a plain compiler command line.
consume_installed() {
  local prefix=$1 work=$2
  local libdir=$prefix/$PELMORA_LIBDIR
  mkdir -p "$work"
  if configure_consumer "$work/package" -DPELMORA_CONSUME=package -DCMAKE_PREFIX_PATH="$prefix" &&
     "$PELMORA_CMAKE" --build "$work/package" >/dev/null; then
    run_consumer "$work/package/pelmora-consumer" "$libdir"
  else
    echo "FAIL: the consumer did not build with find_package(Pelmora)"; failures=$((failures + 1))
  fi
  export PKG_CONFIG_PATH=$libdir/pkgconfig
  if configure_consumer "$work/pkg-config" -DPELMORA_CONSUME=pkg-config &&
     "$PELMORA_CMAKE" --build "$work/pkg-config" >/dev/null; then
    run_consumer "$work/pkg-config/pelmora-consumer" "$libdir"
  else
    echo "FAIL: the consumer did not build with pkg_check_modules(pelmora)"; failures=$((failures + 1))
  fi
  check "pkg-config says version $PELMORA_VERSION" test "$(pkg-config --modversion pelmora)" = "$PELMORA_VERSION"
  # shellcheck disable=SC2046  # the flags are words
  if "$PELMORA_C_COMPILER" -std=c99 -Wall -Wextra -Werror -o "$work/cc-consumer" \
       "$PELMORA_SOURCE_DIR/tests/consumer/consumer.c" $(pkg-config --cflags --libs pelmora) \
       -Wl,-rpath,"$(pkg-config --variable=libdir pelmora)"; then
    run_consumer "$work/cc-consumer" "$libdir"
  else
    echo "FAIL: cc \$(pkg-config --cflags --libs pelmora) did not build the consumer"; failures=$((failures + 1))
  fi
  unset PKG_CONFIG_PATH
}

# The files of each install component, relative to the prefix (the same
# for `cmake --install` and for the packages).
runtime_files() {
  printf '%s\n' "$PELMORA_LIBDIR/libpelmora.so.1" "$PELMORA_LIBDIR/libpelmora.so.$PELMORA_VERSION"
}
development_files() {
  printf '%s\n' "$PELMORA_INCLUDEDIR/pelmora.h" "$PELMORA_LIBDIR/libpelmora.so" \
    "$PELMORA_LIBDIR/pkgconfig/pelmora.pc" \
    "$PELMORA_LIBDIR/cmake/Pelmora/PelmoraConfig.cmake" \
    "$PELMORA_LIBDIR/cmake/Pelmora/PelmoraConfigVersion.cmake" \
    "$PELMORA_LIBDIR/cmake/Pelmora/PelmoraTargets.cmake" \
    "$PELMORA_LIBDIR/cmake/Pelmora/PelmoraTargets-$PELMORA_CONFIG.cmake"
  (cd "$PELMORA_SOURCE_DIR/docs" && find . -type f | sed "s|^\./|$PELMORA_DOCDIR/|")
}
tools_files() {
  printf '%s\n' "$PELMORA_BINDIR/pelmora" "$PELMORA_BINDIR/pelmora-ionet-unit"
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

# check_library LIBDIR: the links libpelmora.so -> .so.1 -> .so.1.0.0 (the
# first where it exists), the SONAME, and exactly the 34 exports.
check_library() {
  local libdir=$1 soname
  if [ -e "$libdir/libpelmora.so" ] || [ -L "$libdir/libpelmora.so" ]; then
    check "libpelmora.so -> libpelmora.so.1" test "$(readlink "$libdir/libpelmora.so")" = libpelmora.so.1
  fi
  check "libpelmora.so.1 -> libpelmora.so.$PELMORA_VERSION" \
    test "$(readlink "$libdir/libpelmora.so.1")" = "libpelmora.so.$PELMORA_VERSION"
  soname=$(readelf -d "$libdir/libpelmora.so.$PELMORA_VERSION" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
  check "SONAME libpelmora.so.1 (is '$soname')" test "$soname" = libpelmora.so.1
  check "exactly the 34 exports" "$PELMORA_CHECK_EXPORTS" "$libdir/libpelmora.so.1" "$PELMORA_EXPORT_LIST"
}
