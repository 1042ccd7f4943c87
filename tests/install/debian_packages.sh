#!/usr/bin/env bash
# The Debian packages made by cpack from this build: their names, versions,
# file lists (dpkg-deb -c) and fields (dpkg-deb -f); the shlibs entry and
# ldconfig trigger of the library package; dependencies that name the
# package of every library the files need, and nothing else of ours; each
# package's copyright and changelog; no error from lintian.  Then all five
# unpacked (dpkg -x) into a directory, and tests/consumer built against it
# and run against its simulated unit, and Debian's Python importing the
# Python package from it and reading the unit.  Last, the apt commands of
# docs/install.md and docs/python.md, read from the docs, run as they are
# written in a throwaway system (this one under overlays, in a mount
# namespace of its own), followed there by what the docs do next.
#   debian_packages.sh SETTINGS
#   debian_packages.sh SETTINGS --in-throwaway-root STEP   (itself, inside)
source "$(dirname "$0")/common.sh"
if [ "${2:-}" = --in-throwaway-root ]; then
  source "$(dirname "$0")/throwaway_root.sh"
  exit
fi
work=$PELMORA_WORK/debian
packages=$PELMORA_BINARY_DIR/packages
rm -rf "$work" "$packages"
mkdir -p "$work"
"$PELMORA_CPACK" --config "$PELMORA_BINARY_DIR/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
arch=$(dpkg --print-architecture)
runtime=libpelmora${PELMORA_VERSION%%.*}
simulated=libpelmora-sim${PELMORA_VERSION%%.*}

# owner_package FILE: the installed package that holds FILE (merged /usr:
# dpkg may know it under /lib or /usr/lib).
owner_package() {
  local path candidates=()
  for path in "$1" "$(readlink -f "$1")"; do
    candidates+=("$path" "${path#/usr}" "/usr$path")
  done
  for path in "${candidates[@]}"; do
    dpkg -S "$path" 2>/dev/null | sed -n '1s/^\([^:]*\):.*/\1/p' | grep . && return 0
  done
  return 1
}

# needed_packages DIR: the packages that hold the shared libraries which the
# ELF files under DIR need themselves (their NEEDED entries, as
# dpkg-shlibdeps reads them: what those libraries need in turn, their own
# packages depend on).
needed_packages() {
  local file lib path needed
  find "$1" -type f | while read -r file; do
    readelf -h "$file" >/dev/null 2>&1 || continue
    needed=$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
    ldd "$file" | awk -v needed=" $needed" '$2 == "=>" && $3 ~ /^\// && index(needed, " " $1 " ") {print $1, $3}'
  done | sort -u | while read -r lib path; do
    case "$lib" in
      libpelmora.so.*) echo "$runtime" ;;
      libpelmora-sim.so.*) echo "$simulated" ;;
      *) owner_package "$path" ;;
    esac
  done
}

# depends_names DEB: the package names in its Depends field.
depends_names() {
  dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/[ :(].*//' | grep .
}

# check_package NAME SECTION FILES [PACKAGE...]: the package's fields, its
# files, and its Depends: the packages of the libraries its files need, and
# the packages given.  The architecture is deb_arch when set (all).
check_package() {
  local name=$1 section=$2 files=$3 field value
  local arch=${deb_arch:-$arch}
  shift 3
  local deb=$packages/${name}_${PELMORA_VERSION}_$arch.deb
  if [ ! -f "$deb" ]; then
    echo "FAIL: no $deb"; ls "$packages"; failures=$((failures + 1)); return
  fi
  echo "== $(basename "$deb")"
  dpkg-deb -f "$deb" Depends
  for field in Package=$name Version=$PELMORA_VERSION Architecture=$arch Section=$section; do
    value=$(dpkg-deb -f "$deb" "${field%%=*}")
    check "$name: ${field%%=*} is ${field#*=} (is '$value')" test "$value" = "${field#*=}"
  done
  files+=$'\n'"share/doc/$name/copyright"$'\n'"share/doc/$name/changelog.gz"
  same_lines "$name: its files" "$(sed 's|^|usr/|' <<<"$files")" \
    "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||')"
  check "$name: every entry owned by root" test -z "$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')"
  dpkg-deb -x "$deb" "$work/$name"
  same_lines "$name: Depends names the packages of the libraries its files need${*:+, and $*}" \
    "$(needed_packages "$work/$name"; printf '%s\n' "$@")" "$(depends_names "$deb")"
  dpkg-deb -e "$deb" "$work/$name.control"
  check "$name: its copyright file is in Debian's machine-readable format" \
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$work/$name/usr/share/doc/$name/copyright"
  check "$name: its changelog names the package and version" \
    grep -q "^$name ($PELMORA_VERSION) " <(gzip -dc "$work/$name/usr/share/doc/$name/changelog.gz")
  # lintian: no error (its warnings are shown, not failed on).
  local lintian_status=0
  lintian --tag-display-limit 0 "$deb" >"$work/$name.lintian" 2>&1 || lintian_status=$?
  grep '^[EW]: ' "$work/$name.lintian" || true
  check "$name: lintian reports no error (exit status $lintian_status)" \
    test "$lintian_status" -eq 0 -a -z "$(grep '^E: ' "$work/$name.lintian")"
}

check_package "$runtime" libs "$(runtime_files)"
check "$runtime: shlibs says libpelmora 1 is in $runtime (>= $PELMORA_VERSION)" \
  test "$(cat "$work/$runtime.control/shlibs")" = "libpelmora 1 $runtime (>= $PELMORA_VERSION)"
check "$runtime: the ldconfig trigger" grep -qx 'activate-noawait ldconfig' "$work/$runtime.control/triggers"

check_package "$simulated" libs "$(simulated_files)"
check "$simulated: shlibs says libpelmora-sim 1 is in $simulated (>= $PELMORA_VERSION)" \
  test "$(cat "$work/$simulated.control/shlibs")" = "libpelmora-sim 1 $simulated (>= $PELMORA_VERSION)"
check "$simulated: the ldconfig trigger" grep -qx 'activate-noawait ldconfig' "$work/$simulated.control/triggers"

check_package libpelmora-dev libdevel "$(development_files)" "$runtime" "$simulated"
check "libpelmora-dev depends on $runtime and $simulated of its own version" \
  test "$(dpkg-deb -f "$packages/libpelmora-dev_${PELMORA_VERSION}_$arch.deb" Depends | tr -d ' ' | tr ',' '\n' | sort)" = \
       "$(printf '%s\n' "$runtime(=$PELMORA_VERSION)" "$simulated(=$PELMORA_VERSION)" | sort)"

# The tools link the library statically: no dependency on it.
check_package pelmora-tools utils "$(tools_files)"

# The Python package: pure Python for every architecture, loading the
# library of its own version; byte-compiled by its postinst.
deb_arch=all check_package python3-pelmora python "$(python_files)" "$runtime" python3
python_deb=$packages/python3-pelmora_${PELMORA_VERSION}_all.deb
check "python3-pelmora depends on $runtime of its own version" \
  grep -qF "$runtime (= $PELMORA_VERSION)" <(dpkg-deb -f "$python_deb" Depends)
check "python3-pelmora: its postinst byte-compiles it" grep -q "py3compile -p python3-pelmora" \
  "$work/python3-pelmora.control/postinst"
check "python3-pelmora: its prerm removes the byte code" test -x "$work/python3-pelmora.control/prerm"
check "python3-pelmora recommends $simulated of its own version (Library(simulated=True) loads it)" \
  test "$(dpkg-deb -f "$python_deb" Recommends)" = "$simulated (= $PELMORA_VERSION)"
# Every command that `pelmora --help` lists is named in the description.
tools_description=$(dpkg-deb -f "$packages/pelmora-tools_${PELMORA_VERSION}_$arch.deb" Description)
mapfile -t tool_commands < <("$work/pelmora-tools/usr/$PELMORA_BINDIR/pelmora" --help |
                             sed -n '/^commands:/,/^$/s/^  \([a-z]\+\) .*/\1/p')
check "pelmora --help lists commands (${tool_commands[*]})" test "${#tool_commands[@]}" -ge 7
for command in "${tool_commands[@]}"; do
  check "pelmora-tools: its description names the command $command" grep -qw "$command" <<<"$tools_description"
done

# Access for ordinary users on Linux, which the runtime recommends: the udev
# rule and the lock directory's tmpfiles.d entry; the postinst makes the
# group and tolerates a machine without udev.
deb_arch=all check_package pelmora-udev admin "$(printf '%s\n' lib/udev/rules.d/60-pelmora.rules lib/tmpfiles.d/pelmora.conf)" \
  adduser udev
check "$runtime recommends pelmora-udev" \
  test "$(dpkg-deb -f "$packages/${runtime}_${PELMORA_VERSION}_$arch.deb" Recommends)" = pelmora-udev
check "pelmora-udev: its postinst makes the system group pelmora" \
  grep -q "addgroup --system pelmora" "$work/pelmora-udev.control/postinst"
# Its postinst with stand-ins for addgroup and systemd-tmpfiles that record
# their arguments and a udevadm that always fails (no udev running).
fakebin=$work/udev-fakebin
mkdir -p "$fakebin"
printf '#!/bin/sh\necho "$(basename "$0") $*" >>"%s/calls"\n' "$fakebin" >"$fakebin/addgroup"
cp "$fakebin/addgroup" "$fakebin/systemd-tmpfiles"
printf '#!/bin/sh\necho "udevadm $*" >>"%s/calls"\nexit 1\n' "$fakebin" >"$fakebin/udevadm"
chmod +x "$fakebin"/*
check "pelmora-udev: its postinst succeeds when udevadm fails" \
  env PATH="$fakebin:/usr/bin:/bin" sh "$work/pelmora-udev.control/postinst" configure
check "pelmora-udev: the postinst made the system group, the lock directory and triggered the cards" \
  test "$(cut -d' ' -f1-3 "$fakebin/calls")" = "$(printf '%s\n' 'addgroup --system pelmora' \
    'systemd-tmpfiles --create pelmora.conf' 'udevadm control --reload-rules' 'udevadm trigger --subsystem-match=pci')"
check "pelmora-udev: the rule opens only the resourceN files of the family's cards to the group" \
  grep -q 'ATTR{vendor}=="0x10b5", ATTR{device}=="0x9050", ATTR{subsystem_vendor}=="0x5a17", RUN+="/bin/sh -c .chgrp pelmora /sys%p/resource\[0-9\]\* && chmod g+rw /sys%p/resource\[0-9\]\*' \
  "$work/pelmora-udev/usr/lib/udev/rules.d/60-pelmora.rules"
check "pelmora-udev: the lock directory" grep -qx 'd /run/lock/pelmora 1777 root root -' "$work/pelmora-udev/usr/lib/tmpfiles.d/pelmora.conf"

# All six into one root, as dpkg -i would place them.
root=$work/root
for deb in "$packages"/*.deb; do dpkg -x "$deb" "$root"; done
check_library "$root/usr/$PELMORA_LIBDIR"
check_library "$root/usr/$PELMORA_LIBDIR" pelmora-sim
start_unit "$root/usr/$PELMORA_BINDIR/pelmora-ionet-unit"
consume_installed "$root/usr" "$work/consumer"
# Debian's Python with the package's folder as its dist-packages, and the
# library found by the system's search (here: LD_LIBRARY_PATH).
python_out=$(PYTHONPATH=$root/usr/lib/python3/dist-packages LD_LIBRARY_PATH=$root/usr/$PELMORA_LIBDIR \
  PELMORA_LIBRARY= /usr/bin/python3 -c '
import os, sys, pelmora
lib = pelmora.Library()
with lib.attach(0, 431, sys.argv[1]) as board:
    print(pelmora.__file__, os.path.realpath(lib.path), board.product_id, board.firmware_version, int(board.faults))
' "$unit_address" 2>&1)
check "python3-pelmora imports from the package and reads the unit through its $runtime ($python_out)" \
  test "$python_out" = "$root/usr/lib/python3/dist-packages/pelmora/__init__.py $(readlink -f "$root/usr/$PELMORA_LIBDIR/libpelmora.so.1") 431 256 0"

# The docs' apt commands, each in a throwaway system of its own.
for step in install.md python.md; do
  if unshare --mount --propagation private true 2>/dev/null; then
    inner_status=0
    unit_address=$unit_address unshare --mount --propagation private \
      bash "$0" "$1" --in-throwaway-root "$step" >"$work/apt-$step.log" 2>&1 || inner_status=$?
    sed 's/^/  /' "$work/apt-$step.log"
    check "docs/$step: its apt command and what follows it work in a throwaway system" test "$inner_status" -eq 0
  else
    echo "FAIL: no mount namespace for a throwaway system (unshare needs root)"; failures=$((failures + 1))
  fi
done
finish
