#!/usr/bin/env bash
# The Windows zip, made by cpack from the 32-bit build and the 64-bit build:
# its file list, and in each of x86/ and x64/ a stripped DLL of that
# machine, an import library with that machine's symbols and the .def other
# toolchains make their import library from (Name@N on x86, where the
# functions are stdcall; plain names on x64), with the 34 names at their
# ordinals, and the import library in Microsoft's format (NAME.lib, made by
# llvm-dlltool) whose symbols, read by llvm-nm, are the 34 functions as a
# program of that machine names them.  That .lib links the documented
# example, which then runs under Wine with that folder's DLL.
# usage: check-zip.sh CPACK CPACK_CONFIG SOURCE_DIR VERSION -- WINE...
set -euo pipefail
cpack=$1 config=$2 source=$3 version=$4
[ "${5:-}" = "--" ] || { echo "usage: $0 CPACK CPACK_CONFIG SOURCE_DIR VERSION -- WINE..."; exit 2; }
shift 5
wine=("$@")
cmake=$(dirname "$cpack")/cmake
packages=$(dirname "$config")/packages
top=pelmora-$version-windows
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$packages"
"$cpack" --config "$config" >"$packages.log" 2>&1 || { cat "$packages.log"; exit 1; }
zip=$packages/$top.zip
[ -f "$zip" ] || { echo "FAIL: no $zip"; ls "$packages"; exit 1; }

listed=$("$cmake" -E tar tf "$zip" | grep -v '/$' | sort)
expected=$( {
  echo "$top/include/pelmora.h"
  echo "$top/include/pelmora.hpp"
  (cd "$source/docs" && find . -type f | sed "s|^\./|$top/docs/|")
  for arch in x86 x64; do
    for base in Pelmora PelmoraSim; do printf "$top/$arch/%s\n" $base.dll lib$base.dll.a $base.def $base.lib; done
  done
} | sort)
if [ "$listed" = "$expected" ]; then
  echo "ok: the zip's files:"
  sed 's/^/  /' <<<"$listed"
else
  fail "the zip's files differ (< expected, > in the zip)"
  diff <(echo "$expected") <(echo "$listed") | grep '^[<>]' || true
fi

unpacked=$packages/unpacked
mkdir -p "$unpacked"
(cd "$unpacked" && "$cmake" -E tar xf "$zip")
for header in pelmora.h pelmora.hpp; do
  cmp -s "$source/include/$header" "$unpacked/$top/include/$header" || fail "include/$header is not the header"
done

# check_dll BASE EXPECTED: the arch folder's BASE.dll is of its machine and
# stripped, BASE.def has the 34 exports at their ordinals, libBASE.dll.a
# holds them, BASE.lib defines each function and its __imp_ pointer under
# the symbol a compiler of that machine refers to (_Name@N on x86, Name on
# x64) and nothing else, and the documented example linked with BASE.lib
# prints EXPECTED for the port board 213 at 0x300 (without a driver the
# product's attach fails).
check_dll() {
  local base=$1 expected=$2 entries=() symbols program out entry wanted=() found
  file -b "$dir/$base.dll" | grep -qF "$machine" || fail "$arch/$base.dll is not a $machine: $(file -b "$dir/$base.dll")"
  if "$tools-objdump" -h "$dir/$base.dll" | grep -q '\.debug_'; then fail "$arch/$base.dll is not stripped"; fi
  mapfile -t entries < <(sed -n '/^EXPORTS/,$p' "$dir/$base.def" | tail -n +2 | awk 'NF {print $1, $2}')
  [ "${#entries[@]}" -eq 34 ] || fail "$arch/$base.def has ${#entries[@]} exports"
  for i in "${!names[@]}"; do
    [[ "${entries[$i]:-}" =~ ^${names[$i]}${decoration}\ @$((i + 1))$ ]] ||
      fail "$arch/$base.def entry $((i + 1)) is '${entries[$i]:-}', expected ${names[$i]}${decoration:+@N} @$((i + 1))"
  done
  symbols=$("$tools-nm" "$dir/lib$base.dll.a" 2>/dev/null || true)
  grep -qE " T ${symbol_prefix}GetSensorData${decoration}$" <<<"$symbols" ||
    fail "$arch/lib$base.dll.a has no ${symbol_prefix}GetSensorData${decoration:+@N}"
  # The symbols of the .lib: the code symbol and the import pointer of
  # each .def entry (Name@N on x86, as the compiler decorates a stdcall
  # function), and nothing else.
  for entry in "${entries[@]}"; do
    entry=${symbol_prefix}${entry%% *}
    wanted+=("$entry" "__imp_$entry")
  done
  found=$(llvm-nm "$dir/$base.lib" 2>/dev/null | awk '$2 == "T" {print $3}' | sort)
  [ "$found" = "$(printf '%s\n' "${wanted[@]}" | sort)" ] ||
    fail "$arch/$base.lib: llvm-nm lists other symbols than the 34 functions' (< expected, > found):
$(diff <(printf '%s\n' "${wanted[@]}" | sort) <(echo "$found") | grep '^[<>]')"
  llvm-nm "$dir/$base.lib" 2>/dev/null | grep -q "__IMPORT_DESCRIPTOR_$base" ||
    fail "$arch/$base.lib does not import from $base.dll"
  program=$dir/read_channels.exe
  if "$tools-gcc" -I "$unpacked/$top/include" "$source/docs/examples/read_channels.c" "$dir/$base.lib" \
       -static-libgcc -o "$program"; then
    out=$(env -u PELMORA_BENCH "${wine[@]}" "$program" 213 0x300 2>&1 | tr -d '\r' || true)
    grep -qF "$expected" <<<"$out" || fail "$arch: the example linked with $base.lib printed: $out"
    rm -f "$program"
  else
    fail "$arch: the documented example did not link with $base.lib"
  fi
  echo "checked $arch/$base: $(file -b "$dir/$base.dll"), ${#entries[@]} exports in $base.def, $(stat -c %s "$dir/$base.dll") bytes"
}

mapfile -t names < <(sed -n 's/^PELMORA_EXPORT_NAME(\([A-Za-z0-9_]*\))$/\1/p' "$source/src/api/ExportNames.inc")
for arch in x86 x64; do
  dir=$unpacked/$top/$arch
  case $arch in
    x86) machine="PE32 executable (DLL)" decoration="@[0-9]+" symbol_prefix="_" tools=i686-w64-mingw32 ;;
    x64) machine="PE32+ executable (DLL)" decoration="" symbol_prefix="" tools=x86_64-w64-mingw32 ;;
  esac
  # The product, and the simulated library (whose built-in bench has a
  # port board 213 at 0x300), each with its import library and .def.
  check_dll Pelmora "attach failed, fault flags 0x08"
  check_dll PelmoraSim "firmware version 291, status 0x0080, fault flags 0x00"
done

[ "$failures" -eq 0 ] || { echo "$failures problems in $zip"; exit 1; }
echo "$zip is as it should be"
