#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests run in, or brings an existing one
# up to date, quietly and without a display.  Mono and Gecko are not
# installed into it (nothing here needs .NET or HTML).
# usage: make-wine-prefix.sh PREFIX WINE
set -euo pipefail
prefix=$1 wine=$2

mkdir -p "$(dirname "$prefix")"
state="existing"
[ -d "$prefix" ] || state="new"
start=$(date +%s%N)
env -u DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  "$wine" wineboot --init
end=$(date +%s%N)
awk -v p="$prefix" -v s="$state" -v ns=$((end - start)) 'BEGIN { printf "%s wine prefix %s ready in %.1f s\n", s, p, ns / 1e9 }'
