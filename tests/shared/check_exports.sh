#!/usr/bin/env bash
# The shared library defines exactly the exported names of the list, and no
# other dynamic symbol.
set -euo pipefail
library=$1
list=$2
expected=$(sed -n 's/^PELMORA_EXPORT_NAME(\(.*\))$/\1/p' "$list" | sort)
actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sort)
if [ "$expected" != "$actual" ]; then
  echo "dynamic symbols differ from the export list:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
count=$(echo "$actual" | wc -l)
[ "$count" -eq 34 ] || { echo "expected 34 exports, found $count"; exit 1; }
echo "34 exports, as listed"
