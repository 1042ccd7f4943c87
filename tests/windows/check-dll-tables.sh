#!/usr/bin/env bash
# Checks a DLL's tables (Pelmora.dll, PelmoraSim.dll) as objdump reads them
# from the file:
#  - the export table names the module as the file is named, has ordinal base 1 and
#    exactly the 34 names of ExportNames.inc, name i at ordinal i, nothing else;
#  - the DLL imports only the system's own DLLs (no C++ runtime, libgcc or
#    winpthread DLLs), so it loads on a machine without a compiler;
#  - it imports no maths, floating-point control or text-to-double function
#    from the C runtime DLL: those run on the x87 unit or in the host's
#    floating-point state, and the DLL's arithmetic must depend on neither.
#  The simulated DLL (give "simulated" as the fourth argument) carries the
#  simulated bench, whose signals (a sine) use the C library's maths: the
#  runtime's hook for maths errors that this brings in is allowed there.
# usage: check-dll-tables.sh OBJDUMP DLL ExportNames.inc [simulated]
set -euo pipefail
objdump=$1 dll=$2 names=$3 kind=${4:-product}

dump=$("$objdump" -p "$dll")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mapfile -t expected < <(sed -n 's/^PELMORA_EXPORT_NAME(\([A-Za-z0-9_]*\))$/\1/p' "$names")
[ "${#expected[@]}" -eq 34 ] || fail "ExportNames.inc lists ${#expected[@]} names, not 34"

module=$(awk '/^Name[ \t]/ {print $NF; exit}' <<<"$dump")
[ "$module" = "$(basename "$dll")" ] || fail "module name is '$module', not the file's"
base=$(awk '/^Ordinal Base/ {print $NF; exit}' <<<"$dump")
[ "$base" = "1" ] || fail "ordinal base is '$base'"

# Export Address Table lines: "[   0] +base[   1] 2e70 Export RVA".
addresses=$(sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' <<<"$dump" | grep -c 'Export RVA' || true)
[ "$addresses" -eq 34 ] || fail "the export address table has $addresses entries"
forwarders=$(sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' <<<"$dump" | grep -c 'Forwarder RVA' || true)
[ "$forwarders" -eq 0 ] || fail "$forwarders exports are forwarded"

# Name table lines: "[   0] Calibrate" (the number is ordinal - base).
mapfile -t named < <(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
                     sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] \([^[:space:]]*\)$/\1 \2/p')
[ "${#named[@]}" -eq 34 ] || fail "the name table has ${#named[@]} names"
for i in "${!named[@]}"; do
  read -r index name <<<"${named[$i]}"
  ordinal=$((index + 1))
  want=${expected[$i]:-}
  [ "$name" = "$want" ] || fail "name $((i + 1)) is '$name', expected '$want'"
  [ "$ordinal" -eq $((i + 1)) ] || fail "$name has ordinal $ordinal, expected $((i + 1))"
done

echo "$(basename "$dll") exports (ordinal name):"
for i in "${!named[@]}"; do
  read -r index name <<<"${named[$i]}"
  printf '  %2d %s\n' $((index + 1)) "$name"
done

mapfile -t imports < <(awk '/DLL Name:/ {print $NF}' <<<"$dump")
echo "imports: ${imports[*]}"
for dll_name in "${imports[@]}"; do
  case "${dll_name,,}" in
    kernel32.dll | ws2_32.dll | wsock32.dll | iphlpapi.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
    *) fail "imports $dll_name, which is not a system DLL" ;;
  esac
done
printf '%s\n' "${imports[@],,}" | grep -qx kernel32.dll || fail "does not import KERNEL32.dll"

# The functions imported from the C runtime DLLs, one per line: the lines
# "<vma> <hint> <name>" of each such DLL's block, up to the blank line.
crt_functions=$(awk '
  /DLL Name:/ { dll = tolower($NF); crt = (dll ~ /^(msvcrt|ucrtbase)\.dll$|^api-ms-win-crt-/); next }
  /^$/ { crt = 0 }
  crt && NF >= 3 && $1 ~ /^[0-9a-f]+$/ { print $NF }' <<<"$dump")
maths='^_?(acos|asin|atan|atan2|cos|sin|tan|cosh|sinh|tanh|exp|exp2|expm1|log|log10|log1p|log2|logb|pow|sqrt|cbrt'
maths+='|hypot|ceil|floor|fabs|fmod|frexp|ldexp|modf|round|lround|llround|trunc|rint|lrint|llrint|nearbyint'
maths+='|remainder|remquo|copysign|nextafter|scalb|scalbn|scalbln|fdim|fmax|fmin|fma|ilogb|erf|erfc|lgamma'
maths+='|tgamma|j0|j1|jn|y0|y1|yn|cabs|chgsign|finite|isnan|fpclass|matherr)[fl]?$'
fp_state='^(_control87|_controlfp|_controlfp_s|_clearfp|_statusfp|_statusfp2|_fpreset|_set_controlfp|__setusermatherr'
fp_state+='|fe(clear|get|hold|raise|set|test|update|enable|disable)[a-z]*)$'
if [ "$kind" = simulated ]; then
  fp_state=${fp_state/|__setusermatherr/}
fi
to_double='^(strtod|_strtod_l|wcstod|_wcstod_l|atof|_atof_l|_atodbl|_atoldbl|_ecvt|_fcvt|_gcvt|_CI[a-z0-9]+|_ftol[0-9a-z_]*|_dtoul3|_dtol3|_dtoui3)$'
for function in $crt_functions; do
  if [[ $function =~ $maths || $function =~ $fp_state || $function =~ $to_double ]]; then
    fail "imports $function from the C runtime DLL"
  fi
done
echo "from the C runtime DLL:" $crt_functions

if [ "$failures" -ne 0 ]; then
  echo "$failures problems in $dll"
  exit 1
fi
echo "export and import tables of $dll are as they should be"
